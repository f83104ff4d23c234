#pragma once
#include "RHIDefinitions.h"
#include <vulkan/vulkan.h>

class FVulkanDevice;

// A GPU buffer. Upload and read-back buffers stay mapped for their lifetime.
class FRHIBuffer
{
public:
	FRHIBuffer(FVulkanDevice& InDevice, uint64 InSize, EBufferUsageFlags InUsage, const FString& InDebugName = FString());
	~FRHIBuffer();
	FRHIBuffer(const FRHIBuffer&) = delete;
	FRHIBuffer& operator=(const FRHIBuffer&) = delete;

	bool IsValid() const { return Buffer != VK_NULL_HANDLE; }
	uint64 GetSize() const { return Size; }
	EBufferUsageFlags GetUsage() const { return Usage; }
	VkBuffer GetBuffer() const { return Buffer; }
	// The mapped memory of a host-visible buffer, else null.
	void* GetMappedData() const { return Mapped; }

	ERHIAccess GetTrackedAccess() const { return TrackedAccess; }
	void SetTrackedAccess(ERHIAccess Access) { TrackedAccess = Access; }

private:
	FVulkanDevice& Device;
	uint64 Size = 0;
	EBufferUsageFlags Usage = EBufferUsageFlags::None;
	VkBuffer Buffer = VK_NULL_HANDLE;
	VkDeviceMemory Memory = VK_NULL_HANDLE;
	void* Mapped = nullptr;
	ERHIAccess TrackedAccess = ERHIAccess::Unknown;
};

using FBufferRHIRef = TSharedPtr<FRHIBuffer>;
