#pragma once
#include "RHIDefinitions.h"
#include "RHITexture.h"
#include "RHIBuffer.h"
#include "RHISamplerState.h"
#include "RHIShader.h"
#include "RHIPipelineState.h"
#include <vulkan/vulkan.h>
#include <atomic>
#include <functional>
#include <mutex>

class FRHICommandList;

struct FVulkanDeviceCreateInfo
{
	// Enables VK_LAYER_KHRONOS_validation (with synchronisation validation) and
	// logs every message it reports. Also on with -vulkanvalidation on the
	// command line, and forced on when BF_TESTING is set in the environment, as
	// the test runner does.
	bool bValidation = false;
	// No surface or swap chain; presentation is not built yet.
	bool bHeadless = true;
	// When set, the pipeline cache is loaded from and saved to this file.
	FString PipelineCachePath;
	// Where the driver keeps its own compiled shaders (MESA_SHADER_CACHE_DIR),
	// set before the instance is made unless the environment already names one.
	// Empty: the project's Saved/MesaShaderCache/.
	FString DriverShaderCacheDirectory;
};

// One validation message as the layer reported it.
struct FVulkanValidationMessage
{
	bool bError = false;
	FString MessageIdName;
	FString Message;
};

// The Vulkan 1.3 instance and device: physical device choice (discrete, then
// integrated, virtual and CPU devices), one graphics+compute queue, dynamic
// rendering, synchronization2, maintenance4, push descriptors and timestamp
// queries. Creates resources and keeps pipelines and samplers.
class FVulkanDevice
{
public:
	// Null, with the reason logged, when no suitable device exists.
	static TUniquePtr<FVulkanDevice> Create(const FVulkanDeviceCreateInfo& CreateInfo);
	~FVulkanDevice();
	FVulkanDevice(const FVulkanDevice&) = delete;
	FVulkanDevice& operator=(const FVulkanDevice&) = delete;

	// The device that render code without a device at hand uses: the most
	// recently created one still alive, else null.
	static FVulkanDevice* GetCurrent();
	// Called at the start of a device's destruction, while it still works, so
	// that caches of device objects (shader maps, texture pools) release them.
	static int32 AddDestroyListener(std::function<void(FVulkanDevice&)> Listener);
	static void RemoveDestroyListener(int32 Handle);

	// Validation messages seen by every device of the process so far.
	static int32 GetValidationMessageCount();
	// Called for every validation message, on the thread that caused it; one
	// hook at a time, an empty function removes it.
	static void SetValidationMessageHook(std::function<void(const FVulkanValidationMessage&)> Hook);

	bool IsValidationEnabled() const { return bValidationEnabled; }
	// Hazard checks between commands (off in AddressSanitizer builds).
	bool IsSynchronizationValidationEnabled() const { return bSyncValidationEnabled; }
	const char* GetDeviceName() const { return Properties.deviceName; }
	VkPhysicalDeviceType GetDeviceType() const { return Properties.deviceType; }
	const VkPhysicalDeviceProperties& GetProperties() const { return Properties; }
	bool SupportsTimestamps() const { return bTimestamps; }
	// Nanoseconds per timestamp tick.
	double GetTimestampPeriod() const { return Properties.limits.timestampPeriod; }

	VkInstance GetInstance() const { return Instance; }
	VkPhysicalDevice GetPhysicalDevice() const { return PhysicalDevice; }
	VkDevice GetDevice() const { return Device; }
	VkQueue GetQueue() const { return Queue; }
	uint32 GetQueueFamilyIndex() const { return QueueFamily; }
	VkCommandPool GetCommandPool() const { return CommandPool; }
	PFN_vkCmdPushDescriptorSetKHR GetPushDescriptorFunction() const { return PushDescriptorSet; }
	// Memory type index with the flags, or ~0u.
	uint32 FindMemoryType(uint32 TypeBits, VkMemoryPropertyFlags Flags) const;

	FTextureRHIRef CreateTexture(const FRHITextureDesc& Desc);
	FBufferRHIRef CreateBuffer(uint64 Size, EBufferUsageFlags Usage, const FString& DebugName = FString());
	FRHISamplerState* GetSamplerState(const FSamplerStateInitializerRHI& Initializer);
	// Null, with the reason logged, for a failed compile.
	FShaderRHIRef CreateShader(const FShaderCompilerOutput& Output, const FString& DebugName = FString());

	// Cached pipelines; null when creation failed (logged).
	TSharedPtr<FRHIPipelineState> GetComputePipelineState(FRHIShader* ComputeShader);
	TSharedPtr<FRHIPipelineState> GetGraphicsPipelineState(const FGraphicsPipelineStateInitializer& Initializer);
	int32 GetNumPipelinesCreated() const { return NumPipelinesCreated; }
	bool SavePipelineCache() const;

	// Writes tightly packed texels into mip 0 (every layer and slice), waiting for it.
	bool UploadTexture(FRHITexture* Texture, const void* Data, uint64 NumBytes);
	// Reads mip 0 back, tightly packed; the texture is left in CopySrc.
	TArray<uint8> ReadbackTexture(FRHITexture* Texture);
	// Records with Record, submits and waits.
	void ImmediateSubmit(const std::function<void(VkCommandBuffer)>& Record);
	// Submits under the queue lock; Fence may be null.
	VkResult SubmitToQueue(const VkSubmitInfo2& Submit, VkFence Fence);

	uint64 AllocateObjectId() { return ++NextObjectId; }

private:
	FVulkanDevice() = default;
	bool Init(const FVulkanDeviceCreateInfo& CreateInfo);
	bool CreateInstance(bool bWantValidation);
	bool PickPhysicalDevice();
	bool CreateLogicalDevice();
	VkDescriptorSetLayout CreatePushDescriptorLayout(const TArray<FRHIShader*>& Stages, TArray<FRHIPipelineState::FBindingSlot>& OutSlots);

	VkInstance Instance = VK_NULL_HANDLE;
	VkDebugUtilsMessengerEXT Messenger = VK_NULL_HANDLE;
	VkPhysicalDevice PhysicalDevice = VK_NULL_HANDLE;
	VkPhysicalDeviceProperties Properties{};
	VkPhysicalDeviceMemoryProperties MemoryProperties{};
	VkDevice Device = VK_NULL_HANDLE;
	VkQueue Queue = VK_NULL_HANDLE;
	uint32 QueueFamily = 0;
	VkCommandPool CommandPool = VK_NULL_HANDLE;
	VkPipelineCache PipelineCache = VK_NULL_HANDLE;
	PFN_vkCmdPushDescriptorSetKHR PushDescriptorSet = nullptr;
	bool bValidationEnabled = false;
	bool bSyncValidationEnabled = false;
	bool bTimestamps = false;
	FString PipelineCachePath;
	std::mutex QueueMutex;
	std::mutex CacheMutex;
	TMap<uint32, TUniquePtr<FRHISamplerState>> Samplers;
	TMap<uint64, TArray<TSharedPtr<FRHIPipelineState>>> GraphicsPipelines;
	int32 NumPipelinesCreated = 0;
	std::atomic<uint64> NextObjectId{0};
	// One command list and read-back buffer serve every immediate submission,
	// so per-frame read-back creates no Vulkan objects.
	std::mutex ImmediateMutex;
	TUniquePtr<FRHICommandList> ImmediateCmdList;
	FBufferRHIRef ReadbackStaging;
	FRHICommandList& GetImmediateCommandList();
};
