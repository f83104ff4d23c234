/*
 * Keeps one shader's Vulkan module together with its stage, entry point and reflection, and shares
 * it by reference count through FShaderRHIRef.
 */
#pragma once
#include "ShaderCore.h"
#include <vulkan/vulkan.h>

class FVulkanDevice;
class FRHIPipelineState;

// A shader module on the device with its reflection. Created from a successful
// compile by FVulkanDevice::CreateShader.
class FRHIShader
{
public:
	FRHIShader(FVulkanDevice& InDevice, const FShaderCompilerOutput& Output, const FString& InDebugName);
	~FRHIShader();
	// Copying is off because two objects would hold the same Module handle.
	FRHIShader(const FRHIShader&) = delete;
	FRHIShader& operator=(const FRHIShader&) = delete;

	bool IsValid() const { return Module != VK_NULL_HANDLE; }
	EShaderFrequency GetFrequency() const { return Frequency; }
	const FString& GetEntryPoint() const { return EntryPoint; }
	const FString& GetDebugName() const { return DebugName; }
	const FShaderReflection& GetReflection() const { return Reflection; }
	VkShaderModule GetModule() const { return Module; }
	uint64 GetId() const { return Id; }

private:
	friend class FVulkanDevice;
	FVulkanDevice& Device;
	EShaderFrequency Frequency;
	FString EntryPoint;
	FString DebugName;
	FShaderReflection Reflection;
	VkShaderModule Module = VK_NULL_HANDLE;
	uint64 Id = 0;
	// The shader owns this pipeline, so the pipeline must not hold an FShaderRHIRef back, or
	// neither would ever be freed.
	TSharedPtr<FRHIPipelineState> ComputePipeline; // built on first use
};

using FShaderRHIRef = TSharedPtr<FRHIShader>;
