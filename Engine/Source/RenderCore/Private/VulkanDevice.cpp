/*
 * Brings up a Vulkan 1.3 device, creates and caches the objects made from it, and tears everything
 * down in dependency order. Create runs Init, which makes the instance, picks a GPU, makes the
 * logical device and then loads the pipeline cache; only a fully initialised device enters the
 * process-wide registry. Samplers and pipelines are made on first request under CacheMutex and
 * reused afterwards. Uploads, readbacks and one-off recordings share one immediate command list
 * under ImmediateMutex. Validation messages go to the log, a global counter and an optional hook,
 * whichever device caused them.
 */
#include "VulkanDevice.h"
#include "RHICommandList.h"
#include "VulkanUtil.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
// Atomic because Vulkan may call the message callback from whichever thread made the offending
// call.
std::atomic<int32> GValidationMessageCount{0};
std::mutex GValidationHookMutex;
std::function<void(const FVulkanValidationMessage&)> GValidationHook;

struct FDeviceRegistry
{
	std::mutex Mutex;
	TArray<FVulkanDevice*> Live; // in creation order
	TMap<int32, std::function<void(FVulkanDevice&)>> DestroyListeners;
	// Incremented before use, so the first handle is 1 and 0 is not handed out as a first value.
	int32 NextHandle = 0;
};
// A function-local static is built on first use, so the registry does not depend on the
// initialisation order of other globals.
FDeviceRegistry& Registry()
{
	static FDeviceRegistry R;
	return R;
}

VKAPI_ATTR VkBool32 VKAPI_CALL OnDebugUtilsMessage(VkDebugUtilsMessageSeverityFlagBitsEXT Severity,
	VkDebugUtilsMessageTypeFlagsEXT Types, const VkDebugUtilsMessengerCallbackDataEXT* Data, void* UserData)
{
	FVulkanValidationMessage Message;
	Message.bError = (Severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) != 0;
	// Vulkan allows the message id name to be null, so missing text becomes an empty string before
	// it is logged.
	Message.MessageIdName = Data && Data->pMessageIdName ? Data->pMessageIdName : "";
	Message.Message = Data && Data->pMessage ? Data->pMessage : "";
	++GValidationMessageCount;
	if (Message.bError)
		UE_LOG(LogVulkan, Error, "Validation: [%s] %s", *Message.MessageIdName, *Message.Message);
	else
		UE_LOG(LogVulkan, Warning, "Validation: [%s] %s", *Message.MessageIdName, *Message.Message);
	// The hook is copied under the lock and called outside it, so it may itself call
	// SetValidationMessageHook without deadlock. The price is that a hook just replaced by another
	// thread can still receive one last message.
	std::function<void(const FVulkanValidationMessage&)> Hook;
	{
		std::lock_guard Lock(GValidationHookMutex);
		Hook = GValidationHook;
	}
	if (Hook) Hook(Message);
	// Vulkan expects VK_FALSE here; VK_TRUE would ask the layer to abort the call that raised the
	// message.
	return VK_FALSE;
}

VkDebugUtilsMessengerCreateInfoEXT MakeMessengerInfo()
{
	VkDebugUtilsMessengerCreateInfoEXT Info{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
	// Only warnings and errors are subscribed to, which is why OnDebugUtilsMessage can log
	// whatever is not an error as a warning.
	Info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
	Info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT
		| VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
	Info.pfnUserCallback = &OnDebugUtilsMessage;
	return Info;
}

bool HasLayer(const char* Name)
{
	// The usual Vulkan pair of calls: the first, with a null array, returns the count, and the
	// second fills an array of that size. The extension queries below work the same way.
	uint32 Count = 0;
	vkEnumerateInstanceLayerProperties(&Count, nullptr);
	TArray<VkLayerProperties> Layers(Count);
	vkEnumerateInstanceLayerProperties(&Count, Layers.GetData());
	for (const VkLayerProperties& L : Layers)
		if (std::strcmp(L.layerName, Name) == 0) return true;
	return false;
}

// A null Layer asks for the extensions of the loader and drivers; a layer name asks for those
// which that layer provides.
bool HasInstanceExtension(const char* Layer, const char* Name)
{
	uint32 Count = 0;
	vkEnumerateInstanceExtensionProperties(Layer, &Count, nullptr);
	TArray<VkExtensionProperties> Exts(Count);
	vkEnumerateInstanceExtensionProperties(Layer, &Count, Exts.GetData());
	for (const VkExtensionProperties& E : Exts)
		if (std::strcmp(E.extensionName, Name) == 0) return true;
	return false;
}

bool HasDeviceExtension(VkPhysicalDevice Gpu, const char* Name)
{
	uint32 Count = 0;
	vkEnumerateDeviceExtensionProperties(Gpu, nullptr, &Count, nullptr);
	TArray<VkExtensionProperties> Exts(Count);
	vkEnumerateDeviceExtensionProperties(Gpu, nullptr, &Count, Exts.GetData());
	for (const VkExtensionProperties& E : Exts)
		if (std::strcmp(E.extensionName, Name) == 0) return true;
	return false;
}

// Ranks usable devices for PickPhysicalDevice. An unknown type scores 0, which still beats the
// starting score of -1, so such a device is taken when nothing better exists.
int32 DeviceTypeScore(VkPhysicalDeviceType Type)
{
	switch (Type)
	{
	case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
	case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
	case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
	case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
	default: return 0;
	}
}

// One pNext chain used both to ask what a GPU supports and to say what to enable. Each struct is
// zeroed apart from its sType, so a feature nobody sets stays off.
struct FFeatureChain
{
	VkPhysicalDeviceFeatures2 Features2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
	VkPhysicalDeviceVulkan11Features Features11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES};
	VkPhysicalDeviceVulkan12Features Features12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
	VkPhysicalDeviceVulkan13Features Features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
	FFeatureChain()
	{
		Features2.pNext = &Features11;
		Features11.pNext = &Features12;
		Features12.pNext = &Features13;
	}
	// The chain holds pointers to its own members; a copy would still point into the object it was
	// copied from.
	FFeatureChain(const FFeatureChain&) = delete;
};

// Returns a reason when the device cannot serve, else empty.
FString CheckPhysicalDevice(VkPhysicalDevice Gpu, uint32& OutQueueFamily)
{
	VkPhysicalDeviceProperties Props;
	vkGetPhysicalDeviceProperties(Gpu, &Props);
	// Tested before the feature query, because a device below 1.3 need not know the 1.3 feature
	// struct in the chain.
	if (Props.apiVersion < VK_API_VERSION_1_3) return "Vulkan 1.3 is not supported";
	if (!HasDeviceExtension(Gpu, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME)) return "no VK_KHR_push_descriptor";
	FFeatureChain Chain;
	vkGetPhysicalDeviceFeatures2(Gpu, &Chain.Features2);
	if (!Chain.Features13.dynamicRendering || !Chain.Features13.synchronization2 || !Chain.Features13.maintenance4)
		return "dynamic rendering, synchronization2 or maintenance4 missing";
	if (!Chain.Features2.features.geometryShader) return "no geometry shaders";
	uint32 Count = 0;
	vkGetPhysicalDeviceQueueFamilyProperties(Gpu, &Count, nullptr);
	TArray<VkQueueFamilyProperties> Families(Count);
	vkGetPhysicalDeviceQueueFamilyProperties(Gpu, &Count, Families.GetData());
	for (uint32 I = 0; I < Count; ++I)
	{
		// One family must offer both, since the device uses a single queue. Graphics is bit 1 and
		// compute bit 2, so Need is 3; a family with only compute and transfer has 6, and 6 & 3 is
		// 2, so it is passed over.
		const VkQueueFlags Need = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
		if ((Families[(int32)I].queueFlags & Need) == Need)
		{
			// Set only on success; when a reason is returned the caller's value is left alone.
			OutQueueFamily = I;
			return FString();
		}
	}
	return "no graphics and compute queue";
}
}

// Counts warnings and errors together, over the whole process rather than for one device.
int32 FVulkanDevice::GetValidationMessageCount()
{
	return GValidationMessageCount.load();
}

void FVulkanDevice::SetValidationMessageHook(std::function<void(const FVulkanValidationMessage&)> Hook)
{
	std::lock_guard Lock(GValidationHookMutex);
	GValidationHook = std::move(Hook);
}

// Returns the newest live device, or null when there is none. With A created before B this gives
// B, and after B is destroyed it gives A again. The lock covers the lookup only and does not keep
// the device alive for the caller.
FVulkanDevice* FVulkanDevice::GetCurrent()
{
	std::lock_guard Lock(Registry().Mutex);
	return Registry().Live.IsEmpty() ? nullptr : Registry().Live.Last();
}

// The listener is called for each device that is destroyed, not for one particular device. Keep
// the handle, as it is the only way to remove the listener.
int32 FVulkanDevice::AddDestroyListener(std::function<void(FVulkanDevice&)> Listener)
{
	std::lock_guard Lock(Registry().Mutex);
	const int32 Handle = ++Registry().NextHandle;
	Registry().DestroyListeners.Add(Handle, std::move(Listener));
	return Handle;
}

void FVulkanDevice::RemoveDestroyListener(int32 Handle)
{
	std::lock_guard Lock(Registry().Mutex);
	Registry().DestroyListeners.Remove(Handle);
}

TUniquePtr<FVulkanDevice> FVulkanDevice::Create(const FVulkanDeviceCreateInfo& CreateInfo)
{
	TUniquePtr<FVulkanDevice> Device(new FVulkanDevice());
	// When Init fails, the unique pointer destroys the half-built device, and the destructor's
	// checks on each handle release just what was made. Registration comes afterwards so that
	// GetCurrent cannot return a device that is not ready.
	if (!Device->Init(CreateInfo)) return nullptr;
	std::lock_guard Lock(Registry().Mutex);
	Registry().Live.Add(Device.get());
	return Device;
}

bool FVulkanDevice::Init(const FVulkanDeviceCreateInfo& CreateInfo)
{
	const char* Testing = std::getenv("BF_TESTING");
	// Any one of three sources turns validation on. For BF_TESTING only the first character
	// counts: unset, empty, "0" and "01" leave it off, while "1" turns it on.
	const bool bWantValidation = CreateInfo.bValidation || FParse::Param(FCommandLine::Get(), "vulkanvalidation")
		|| (Testing && Testing[0] && Testing[0] != '0');
	PipelineCachePath = CreateInfo.PipelineCachePath;

	// The driver reads its cache location when it starts, so it is set before the instance.
	const FString DriverCache = CreateInfo.DriverShaderCacheDirectory.IsEmpty() ? FPaths::ProjectSavedDir() + "MesaShaderCache/"
		: CreateInfo.DriverShaderCacheDirectory;
	// A value already in the environment wins. The last argument of setenv, 0, likewise means that
	// it does not overwrite.
	if (!std::getenv("MESA_SHADER_CACHE_DIR"))
	{
		// The driver makes only the last folder of the path.
		std::error_code Ec;
		std::filesystem::create_directories(std::filesystem::path(*DriverCache), Ec);
		if (Ec || setenv("MESA_SHADER_CACHE_DIR", *DriverCache, 0) != 0)
			UE_LOG(LogVulkan, Warning, "Cannot use %s as the driver's shader cache", *DriverCache);
	}

	// The order is fixed: the GPU is enumerated from the instance, and the logical device needs
	// the chosen GPU and queue family. The chain stops at the first failure.
	if (!CreateInstance(bWantValidation) || !PickPhysicalDevice() || !CreateLogicalDevice()) return false;

	VkCommandPoolCreateInfo PoolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
	// Lets a single command buffer be reset without resetting the whole pool.
	PoolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
	PoolInfo.queueFamilyIndex = QueueFamily;
	if (!VERIFY_VK(vkCreateCommandPool(Device, &PoolInfo, nullptr, &CommandPool))) return false;

	TArray<uint8> CacheData;
	if (!PipelineCachePath.IsEmpty())
	{
		// A missing or unreadable file is not an error; CacheData stays empty and the cache starts
		// without initial data.
		std::ifstream In(*PipelineCachePath, std::ios::binary);
		if (In) CacheData.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	}
	VkPipelineCacheCreateInfo CacheInfo{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
	CacheInfo.initialDataSize = CacheData.size();
	CacheInfo.pInitialData = CacheData.IsEmpty() ? nullptr : CacheData.GetData();
	// Stale or damaged data must not stop start-up, so a refusal leads to a second try with no
	// data. Only a failure of that try makes Init fail.
	if (vkCreatePipelineCache(Device, &CacheInfo, nullptr, &PipelineCache) != VK_SUCCESS)
	{
		UE_LOG(LogVulkan, Warning, "Pipeline cache %s was not accepted; starting empty", *PipelineCachePath);
		CacheInfo.initialDataSize = 0;
		CacheInfo.pInitialData = nullptr;
		if (!VERIFY_VK(vkCreatePipelineCache(Device, &CacheInfo, nullptr, &PipelineCache))) return false;
	}
	UE_LOG(LogVulkan, Log, "Using %s (Vulkan %u.%u.%u)%s", Properties.deviceName, VK_API_VERSION_MAJOR(Properties.apiVersion),
	       VK_API_VERSION_MINOR(Properties.apiVersion), VK_API_VERSION_PATCH(Properties.apiVersion),
	       bValidationEnabled ? ", validation on" : "");
	return true;
}

bool FVulkanDevice::CreateInstance(bool bWantValidation)
{
	const char* ValidationLayer = "VK_LAYER_KHRONOS_validation";
	TArray<const char*> Layers;
	TArray<const char*> Extensions;
	bool bValidationFeatures = false;
	if (bWantValidation)
	{
		// Both are needed: the layer produces the messages and the debug utils extension delivers
		// them. Without either, an error is logged and start-up goes on with validation off.
		if (HasLayer(ValidationLayer) && HasInstanceExtension(nullptr, VK_EXT_DEBUG_UTILS_EXTENSION_NAME))
		{
			Layers.Add(ValidationLayer);
			Extensions.Add(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
			// Asked of the layer by name, because this extension is implemented by the validation
			// layer and need not appear in the general list.
			bValidationFeatures = HasInstanceExtension(ValidationLayer, VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME);
#if defined(__SANITIZE_ADDRESS__)
			// Synchronisation validation of the 1.3.239 layer keeps memory that
			// LeakSanitizer reports on every queue submission; sanitizer builds
			// run the layer's other checks only.
			bValidationFeatures = false;
#endif
			if (bValidationFeatures) Extensions.Add(VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME);
			bSyncValidationEnabled = bValidationFeatures;
			bValidationEnabled = true;
		}
		else
		{
			UE_LOG(LogVulkan, Error, "Validation was asked for but %s or %s is not installed", ValidationLayer,
			       VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
		}
	}

	VkApplicationInfo App{VK_STRUCTURE_TYPE_APPLICATION_INFO};
	App.pApplicationName = BF_PROJECT_NAME;
	App.pEngineName = BF_PROJECT_NAME;
	App.apiVersion = VK_API_VERSION_1_3;

	VkInstanceCreateInfo Info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
	Info.pApplicationInfo = &App;
	Info.enabledLayerCount = (uint32)Layers.Num();
	Info.ppEnabledLayerNames = Layers.GetData();
	Info.enabledExtensionCount = (uint32)Extensions.Num();
	Info.ppEnabledExtensionNames = Extensions.GetData();

	// Messages from instance creation and destruction reach the same callback.
	VkDebugUtilsMessengerCreateInfoEXT MessengerInfo = MakeMessengerInfo();
	// Features and Enables are read through pointers during vkCreateInstance, so they have to stay
	// in scope until that call returns.
	const VkValidationFeatureEnableEXT Enables[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
	VkValidationFeaturesEXT Features{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
	Features.enabledValidationFeatureCount = 1;
	Features.pEnabledValidationFeatures = Enables;
	if (bValidationEnabled)
	{
		// The chain runs from Info to MessengerInfo and, with synchronisation validation, on to
		// Features. This chained messenger covers only instance creation and destruction.
		Info.pNext = &MessengerInfo;
		if (bValidationFeatures) MessengerInfo.pNext = &Features;
	}
	if (!VERIFY_VK(vkCreateInstance(&Info, nullptr, &Instance))) return false;

	if (bValidationEnabled)
	{
		// Extension functions have to be fetched from the instance at run time. This messenger
		// covers the time between instance creation and destruction, and its info is built afresh
		// so that Features is not chained to it.
		auto CreateMessenger = (PFN_vkCreateDebugUtilsMessengerEXT)vkGetInstanceProcAddr(Instance, "vkCreateDebugUtilsMessengerEXT");
		VkDebugUtilsMessengerCreateInfoEXT Persistent = MakeMessengerInfo();
		if (!CreateMessenger || !VERIFY_VK(CreateMessenger(Instance, &Persistent, nullptr, &Messenger))) return false;
	}
	return true;
}

bool FVulkanDevice::PickPhysicalDevice()
{
	uint32 Count = 0;
	vkEnumeratePhysicalDevices(Instance, &Count, nullptr);
	TArray<VkPhysicalDevice> Gpus(Count);
	vkEnumeratePhysicalDevices(Instance, &Count, Gpus.GetData());
	// Below the lowest possible score, so the first usable device is always accepted.
	int32 BestScore = -1;
	for (VkPhysicalDevice Gpu : Gpus)
	{
		VkPhysicalDeviceProperties Props;
		vkGetPhysicalDeviceProperties(Gpu, &Props);
		uint32 Family = 0;
		FString Reason = CheckPhysicalDevice(Gpu, Family);
		if (!Reason.IsEmpty())
		{
			UE_LOG(LogVulkan, Log, "Skipping %s: %s", Props.deviceName, *Reason);
			continue;
		}
		const int32 Score = DeviceTypeScore(Props.deviceType);
		// Strictly greater, so among devices of equal type the one listed first is kept: two
		// discrete GPUs both score 4, and the second does not replace the first.
		if (Score > BestScore)
		{
			BestScore = Score;
			PhysicalDevice = Gpu;
			QueueFamily = Family;
			Properties = Props;
		}
	}
	if (!PhysicalDevice)
	{
		UE_LOG(LogVulkan, Error, "No Vulkan 1.3 device with push descriptors, dynamic rendering and geometry shaders (%u devices)", Count);
		return false;
	}
	// Kept so that FindMemoryType needs no driver query for each allocation.
	vkGetPhysicalDeviceMemoryProperties(PhysicalDevice, &MemoryProperties);
	return true;
}

bool FVulkanDevice::CreateLogicalDevice()
{
	// Asking for an unsupported feature makes vkCreateDevice fail. Optional features are therefore
	// copied from what the GPU reports, while those set to VK_TRUE were already required by
	// CheckPhysicalDevice. A new mandatory feature needs a change in both places.
	FFeatureChain Supported;
	vkGetPhysicalDeviceFeatures2(PhysicalDevice, &Supported.Features2);

	FFeatureChain Enabled;
	VkPhysicalDeviceFeatures& Core = Enabled.Features2.features;
	Core.geometryShader = VK_TRUE;
	Core.shaderStorageImageWriteWithoutFormat = Supported.Features2.features.shaderStorageImageWriteWithoutFormat;
	Core.shaderStorageImageReadWithoutFormat = Supported.Features2.features.shaderStorageImageReadWithoutFormat;
	Core.fragmentStoresAndAtomics = Supported.Features2.features.fragmentStoresAndAtomics;
	Core.shaderImageGatherExtended = Supported.Features2.features.shaderImageGatherExtended;
	Core.independentBlend = Supported.Features2.features.independentBlend;
	Core.fillModeNonSolid = Supported.Features2.features.fillModeNonSolid;
	Enabled.Features11.shaderDrawParameters = Supported.Features11.shaderDrawParameters;
	Enabled.Features12.scalarBlockLayout = Supported.Features12.scalarBlockLayout;
	Enabled.Features12.uniformBufferStandardLayout = Supported.Features12.uniformBufferStandardLayout;
	Enabled.Features12.shaderFloat16 = Supported.Features12.shaderFloat16;
	Enabled.Features13.dynamicRendering = VK_TRUE;
	Enabled.Features13.synchronization2 = VK_TRUE;
	Enabled.Features13.maintenance4 = VK_TRUE;

	const float Priority = 1.0f;
	VkDeviceQueueCreateInfo QueueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
	QueueInfo.queueFamilyIndex = QueueFamily;
	QueueInfo.queueCount = 1;
	QueueInfo.pQueuePriorities = &Priority;

	const char* Extensions[] = {VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME};
	VkDeviceCreateInfo Info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
	// Features travel through the pNext chain, so pEnabledFeatures has to stay null; Vulkan
	// forbids using both.
	Info.pNext = &Enabled.Features2;
	Info.queueCreateInfoCount = 1;
	Info.pQueueCreateInfos = &QueueInfo;
	Info.enabledExtensionCount = 1;
	Info.ppEnabledExtensionNames = Extensions;
	if (!VERIFY_VK(vkCreateDevice(PhysicalDevice, &Info, nullptr, &Device))) return false;
	vkGetDeviceQueue(Device, QueueFamily, 0, &Queue);

	// Push descriptors come from a device extension here, so the function is looked up on the
	// device instead of linked.
	PushDescriptorSet = (PFN_vkCmdPushDescriptorSetKHR)vkGetDeviceProcAddr(Device, "vkCmdPushDescriptorSetKHR");
	if (!PushDescriptorSet)
	{
		UE_LOG(LogVulkan, Error, "vkCmdPushDescriptorSetKHR is missing");
		return false;
	}
	uint32 Count = 0;
	vkGetPhysicalDeviceQueueFamilyProperties(PhysicalDevice, &Count, nullptr);
	TArray<VkQueueFamilyProperties> Families(Count);
	vkGetPhysicalDeviceQueueFamilyProperties(PhysicalDevice, &Count, Families.GetData());
	// Zero valid bits means that this queue family cannot write timestamps, and the period is the
	// factor that turns ticks into nanoseconds, so both must be non-zero. Their absence costs only
	// the timings, not the device.
	bTimestamps = Families[(int32)QueueFamily].timestampValidBits > 0 && Properties.limits.timestampPeriod > 0.0f;
	if (!bTimestamps) UE_LOG(LogVulkan, Warning, "The queue has no timestamps; GPU timings read 0");
	return true;
}

FVulkanDevice::~FVulkanDevice()
{
	// Listeners are copied under the lock and run outside it, so they may call GetCurrent or
	// RemoveDestroyListener without deadlock. The device has already left Live by then, so
	// GetCurrent no longer returns it. A listener removed after the copy is still called.
	TArray<std::function<void(FVulkanDevice&)>> Listeners;
	{
		std::lock_guard Lock(Registry().Mutex);
		Registry().Live.Remove(this);
		for (auto& [Handle, L] : Registry().DestroyListeners) Listeners.Add(L);
	}
	if (Device)
	{
		// Listeners run on an idle device that still works, so they can release their own GPU
		// objects while its pools and caches exist.
		vkDeviceWaitIdle(Device);
		for (auto& L : Listeners) L(*this);
	}
	if (Device)
	{
		// Waits again because a listener may have submitted work. What follows goes from
		// dependents to owners: the command list before its pool, the cache saved before it is
		// destroyed, and all of it before vkDestroyDevice.
		vkDeviceWaitIdle(Device);
		ImmediateCmdList.reset();
		ReadbackStaging.Reset();
		SavePipelineCache();
		GraphicsPipelines.Empty();
		for (auto& [Key, Sampler] : Samplers) vkDestroySampler(Device, Sampler->GetSampler(), nullptr);
		Samplers.Empty();
		if (PipelineCache) vkDestroyPipelineCache(Device, PipelineCache, nullptr);
		if (CommandPool) vkDestroyCommandPool(Device, CommandPool, nullptr);
		vkDestroyDevice(Device, nullptr);
	}
	if (Messenger)
	{
		// Destroyed after the device, so messages from device teardown are still reported, but
		// before the instance it belongs to.
		auto DestroyMessenger = (PFN_vkDestroyDebugUtilsMessengerEXT)vkGetInstanceProcAddr(Instance, "vkDestroyDebugUtilsMessengerEXT");
		if (DestroyMessenger) DestroyMessenger(Instance, Messenger, nullptr);
	}
	if (Instance) vkDestroyInstance(Instance, nullptr);
}

// Returns the first type that is allowed by TypeBits and has all the Flags, or ~0u when none fits,
// which callers must check before using it as an index. With TypeBits 0b1010 and Flags 6, type 1
// with flags 1 fails (1 & 6 is 0), while type 3 with flags 7 passes (7 & 6 is 6).
uint32 FVulkanDevice::FindMemoryType(uint32 TypeBits, VkMemoryPropertyFlags Flags) const
{
	for (uint32 I = 0; I < MemoryProperties.memoryTypeCount; ++I)
		if ((TypeBits & (1u << I)) && (MemoryProperties.memoryTypes[I].propertyFlags & Flags) == Flags) return I;
	return ~0u;
}

bool FVulkanDevice::SavePipelineCache() const
{
	// An empty path means that the cache is not kept on disk; false then says only that nothing
	// was saved.
	if (PipelineCachePath.IsEmpty() || !PipelineCache) return false;
	size_t Size = 0;
	if (vkGetPipelineCacheData(Device, PipelineCache, &Size, nullptr) != VK_SUCCESS) return false;
	TArray<uint8> Data(Size);
	if (vkGetPipelineCacheData(Device, PipelineCache, &Size, Data.GetData()) != VK_SUCCESS) return false;
	std::error_code Ec;
	// The error is left unread: a bare file name has no parent to make, and if a needed folder is
	// missing the open below fails and the function returns false.
	std::filesystem::create_directories(std::filesystem::path(*PipelineCachePath).parent_path(), Ec);
	std::ofstream Out(*PipelineCachePath, std::ios::binary | std::ios::trunc);
	// The second query may have lowered Size, so Size is written and not the length of the array.
	Out.write((const char*)Data.GetData(), (std::streamsize)Size);
	return (bool)Out;
}

FTextureRHIRef FVulkanDevice::CreateTexture(const FRHITextureDesc& Desc)
{
	auto Texture = MakeShared<FRHITexture>(*this, Desc);
	// The constructor cannot return a failure, so validity is checked here and callers get either
	// a usable texture or null. CreateBuffer and CreateShader follow the same pattern.
	if (!Texture->IsValid()) return nullptr;
	return Texture;
}

FBufferRHIRef FVulkanDevice::CreateBuffer(uint64 Size, EBufferUsageFlags Usage, const FString& DebugName)
{
	auto Buffer = MakeShared<FRHIBuffer>(*this, Size, Usage, DebugName);
	if (!Buffer->IsValid()) return nullptr;
	return Buffer;
}

// The device owns the sampler and destroys it in its destructor, so callers must not delete it or
// use it after the device is gone.
FRHISamplerState* FVulkanDevice::GetSamplerState(const FSamplerStateInitializerRHI& Init)
{
	// Held across both lookup and creation, so two threads asking for the same state cannot create
	// it twice.
	std::lock_guard Lock(CacheMutex);
	// A hit is decided by the key alone, without comparing initializers, so GetKey has to differ
	// for any two states that must behave differently.
	if (TUniquePtr<FRHISamplerState>* Found = Samplers.Find(Init.GetKey())) return Found->get();
	auto Address = [](ESamplerAddressMode M)
	{
		switch (M)
		{
		case AM_Wrap: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
		case AM_Mirror: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
		case AM_Border: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
		default: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
		}
	};
	VkSamplerCreateInfo Info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
	// SF_Point takes the nearest texel and nearest mip, SF_Trilinear blends within and between
	// mips, and any other filter blends within a mip but picks the nearest one.
	Info.magFilter = Info.minFilter = Init.Filter == SF_Point ? VK_FILTER_NEAREST : VK_FILTER_LINEAR;
	Info.mipmapMode = Init.Filter == SF_Trilinear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
	Info.addressModeU = Address(Init.AddressU);
	Info.addressModeV = Address(Init.AddressV);
	Info.addressModeW = Address(Init.AddressW);
	// The zeroed default for maxLod would hold sampling at the top mip.
	Info.maxLod = VK_LOD_CLAMP_NONE;
	Info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
	VkSampler Sampler = VK_NULL_HANDLE;
	if (!VERIFY_VK(vkCreateSampler(Device, &Info, nullptr, &Sampler))) return nullptr;
	return Samplers.Add(Init.GetKey(), MakeUnique<FRHISamplerState>(Sampler)).get();
}

FShaderRHIRef FVulkanDevice::CreateShader(const FShaderCompilerOutput& Output, const FString& DebugName)
{
	if (!Output.bSucceeded || Output.Code.IsEmpty())
	{
		UE_LOG(LogRHI, Error, "Cannot create shader %s: its compile failed", *DebugName);
		return nullptr;
	}
	auto Shader = MakeShared<FRHIShader>(*this, Output, DebugName.IsEmpty() ? Output.EntryPointName : DebugName);
	if (!Shader->IsValid()) return nullptr;
	return Shader;
}

// Merges the reflected resources of all stages into one list of slots and builds the set layout
// from it. On success the caller owns the layout; on failure the result is null and OutSlots may
// be partly filled.
VkDescriptorSetLayout FVulkanDevice::CreatePushDescriptorLayout(const TArray<FRHIShader*>& Stages,
	TArray<FRHIPipelineState::FBindingSlot>& OutSlots)
{
	OutSlots.Reset();
	for (FRHIShader* Shader : Stages)
	{
		const VkShaderStageFlagBits Stage = VulkanUtil::ToShaderStage(Shader->GetFrequency());
		for (const FShaderResourceBinding& R : Shader->GetReflection().Resources)
		{
			// The pipeline layouts built by the callers contain exactly one set, number 0.
			if (R.Set != 0)
			{
				UE_LOG(LogRHI, Error, "%s: %s is in descriptor set %u; only space0 is supported", *Shader->GetDebugName(), *R.Name, R.Set);
				return VK_NULL_HANDLE;
			}
			const VkDescriptorType Type = VulkanUtil::ToDescriptorType(R.Type);
			FRHIPipelineState::FBindingSlot* Existing = nullptr;
			for (FRHIPipelineState::FBindingSlot& S : OutSlots)
				if (S.Binding == R.Binding) Existing = &S;
			// Stages share one binding space, so the same number must mean the same descriptor
			// type in each. Binding 0 as a uniform buffer in both vertex (1) and pixel (16) stages
			// becomes one slot with stage flags 17; a buffer in one and a texture in the other is
			// refused.
			if (Existing && Existing->Type != Type)
			{
				UE_LOG(LogRHI, Error, "%s: binding %u of %s collides with another stage's resource", *Shader->GetDebugName(), R.Binding, *R.Name);
				return VK_NULL_HANDLE;
			}
			if (Existing) Existing->Stages |= Stage;
			else OutSlots.Add({R.Binding, Type, (VkShaderStageFlags)Stage});
		}
	}
	VkPhysicalDevicePushDescriptorPropertiesKHR PushProps{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PUSH_DESCRIPTOR_PROPERTIES_KHR};
	VkPhysicalDeviceProperties2 Props2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
	Props2.pNext = &PushProps;
	vkGetPhysicalDeviceProperties2(PhysicalDevice, &Props2);
	// The limit applies to the merged slots, so a resource used by several stages counts once.
	if ((uint32)OutSlots.Num() > PushProps.maxPushDescriptors)
	{
		UE_LOG(LogRHI, Error, "%s binds %d resources; the device pushes at most %u", *Stages[0]->GetDebugName(), OutSlots.Num(),
		       PushProps.maxPushDescriptors);
		return VK_NULL_HANDLE;
	}
	TArray<VkDescriptorSetLayoutBinding> Bindings;
	for (const FRHIPipelineState::FBindingSlot& S : OutSlots)
	{
		VkDescriptorSetLayoutBinding B{};
		B.binding = S.Binding;
		B.descriptorType = S.Type;
		B.descriptorCount = 1;
		B.stageFlags = S.Stages;
		Bindings.Add(B);
	}
	VkDescriptorSetLayoutCreateInfo Info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
	// Marks the set as pushed straight into the command buffer, so no descriptor pool or set
	// allocation is needed.
	Info.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
	Info.bindingCount = (uint32)Bindings.Num();
	Info.pBindings = Bindings.GetData();
	VkDescriptorSetLayout Layout = VK_NULL_HANDLE;
	if (!VERIFY_VK(vkCreateDescriptorSetLayout(Device, &Info, nullptr, &Layout))) return VK_NULL_HANDLE;
	return Layout;
}

TSharedPtr<FRHIPipelineState> FVulkanDevice::GetComputePipelineState(FRHIShader* Shader)
{
	if (!Shader || Shader->GetFrequency() != SF_Compute)
	{
		UE_LOG(LogRHI, Error, "A compute pipeline needs a compute shader");
		return nullptr;
	}
	std::lock_guard Lock(CacheMutex);
	// The shader itself is the cache entry, so a compute pipeline needs no key and is not found in
	// GraphicsPipelines.
	if (Shader->ComputePipeline) return Shader->ComputePipeline;

	auto State = MakeShared<FRHIPipelineState>();
	State->Device = Device;
	State->BindPoint = VK_PIPELINE_BIND_POINT_COMPUTE;
	State->SetLayout = CreatePushDescriptorLayout({Shader}, State->Slots);
	if (!State->SetLayout) return nullptr;
	VkPipelineLayoutCreateInfo LayoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
	LayoutInfo.setLayoutCount = 1;
	LayoutInfo.pSetLayouts = &State->SetLayout;
	if (!VERIFY_VK(vkCreatePipelineLayout(Device, &LayoutInfo, nullptr, &State->Layout))) return nullptr;

	VkComputePipelineCreateInfo Info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
	Info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
	Info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
	Info.stage.module = Shader->GetModule();
	Info.stage.pName = *Shader->GetEntryPoint();
	Info.layout = State->Layout;
	if (!VERIFY_VK(vkCreateComputePipelines(Device, PipelineCache, 1, &Info, nullptr, &State->Pipeline))) return nullptr;
	// Counts pipelines really built, not cache hits. Failures return earlier and leave
	// ComputePipeline unset, so the next call tries again.
	++NumPipelinesCreated;
	// The shader owns its pipeline; the pipeline refers to the shader weakly (raw).
	Shader->ComputePipeline = State;
	return State;
}

TSharedPtr<FRHIPipelineState> FVulkanDevice::GetGraphicsPipelineState(const FGraphicsPipelineStateInitializer& Init)
{
	const FShaderRHIRef& VS = Init.BoundShaderState.VertexShaderRHI;
	const FShaderRHIRef& GS = Init.BoundShaderState.GeometryShaderRHI;
	const FShaderRHIRef& PS = Init.BoundShaderState.PixelShaderRHI;
	if (!VS || !PS || VS->GetFrequency() != SF_Vertex || PS->GetFrequency() != SF_Pixel || (GS && GS->GetFrequency() != SF_Geometry))
	{
		UE_LOG(LogRHI, Error, "A graphics pipeline needs a vertex and a pixel shader (and optionally a geometry shader)");
		return nullptr;
	}
	std::lock_guard Lock(CacheMutex);
	const uint64 Key = Init.ComputeKey();
	// The reference stays valid down to the final Add because CacheMutex is held and nothing in
	// between touches the map.
	TArray<TSharedPtr<FRHIPipelineState>>& Bucket = GraphicsPipelines.FindOrAdd(Key);
	for (const TSharedPtr<FRHIPipelineState>& P : Bucket)
		if (P->Initializer == Init) return P;

	auto State = MakeShared<FRHIPipelineState>();
	State->Device = Device;
	State->BindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
	State->Initializer = Init;
	TArray<FRHIShader*> Stages = {VS.Get()};
	if (GS) Stages.Add(GS.Get());
	Stages.Add(PS.Get());
	// Unlike a compute pipeline, a graphics pipeline holds references to its shaders. They stay
	// alive as long as the cached state does.
	State->Shaders.Add(VS);
	if (GS) State->Shaders.Add(GS);
	State->Shaders.Add(PS);
	State->SetLayout = CreatePushDescriptorLayout(Stages, State->Slots);
	if (!State->SetLayout) return nullptr;
	VkPipelineLayoutCreateInfo LayoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
	LayoutInfo.setLayoutCount = 1;
	LayoutInfo.pSetLayouts = &State->SetLayout;
	if (!VERIFY_VK(vkCreatePipelineLayout(Device, &LayoutInfo, nullptr, &State->Layout))) return nullptr;

	TArray<VkPipelineShaderStageCreateInfo> StageInfos;
	for (FRHIShader* S : Stages)
	{
		VkPipelineShaderStageCreateInfo SI{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
		SI.stage = VulkanUtil::ToShaderStage(S->GetFrequency());
		SI.module = S->GetModule();
		SI.pName = *S->GetEntryPoint();
		StageInfos.Add(SI);
	}

	TArray<VkFormat> ColorFormats;
	for (int32 I = 0; I < Init.RenderTargetFormats.Num(); ++I)
		ColorFormats.Add(VulkanUtil::ToVkFormat(Init.RenderTargetFormats[I], Init.RenderTargetSRGB.IsValidIndex(I) && Init.RenderTargetSRGB[I]));
	// With dynamic rendering the pipeline names its attachment formats directly instead of a
	// render pass, so it has to be used with targets of these formats.
	VkPipelineRenderingCreateInfo Rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
	Rendering.colorAttachmentCount = (uint32)ColorFormats.Num();
	Rendering.pColorAttachmentFormats = ColorFormats.GetData();
	Rendering.depthAttachmentFormat = VK_FORMAT_UNDEFINED;

	// Left empty: no vertex buffers are described, so vertex shaders must work out their vertices
	// from built-in inputs such as the vertex index.
	VkPipelineVertexInputStateCreateInfo VertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
	VkPipelineInputAssemblyStateCreateInfo Assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
	Assembly.topology = Init.PrimitiveType == PT_TriangleStrip ? VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
	VkPipelineViewportStateCreateInfo Viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
	// Only the counts are fixed here; the rectangles are dynamic state.
	Viewport.viewportCount = 1;
	Viewport.scissorCount = 1;
	VkPipelineRasterizationStateCreateInfo Raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
	Raster.polygonMode = Init.RasterizerState.FillMode == FM_Wireframe ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
	// With counter-clockwise as the front face set below, clockwise triangles are back faces, so
	// CM_CW culls the back. Changing frontFace alone would reverse the culling.
	Raster.cullMode = Init.RasterizerState.CullMode == CM_None ? VK_CULL_MODE_NONE
		: Init.RasterizerState.CullMode == CM_CW ? VK_CULL_MODE_BACK_BIT : VK_CULL_MODE_FRONT_BIT;
	Raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
	Raster.lineWidth = 1.0f;
	VkPipelineMultisampleStateCreateInfo Multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
	Multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
	VkPipelineDepthStencilStateCreateInfo DepthStencil{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
	// Vulkan writes no depth while the test is disabled, so the test is also switched on for
	// CF_Always when depth writes are wanted.
	DepthStencil.depthTestEnable = Init.DepthStencilState.DepthTest != CF_Always || Init.DepthStencilState.bEnableDepthWrite;
	DepthStencil.depthWriteEnable = Init.DepthStencilState.bEnableDepthWrite;
	DepthStencil.depthCompareOp = VulkanUtil::ToCompareOp(Init.DepthStencilState.DepthTest);
	TArray<VkPipelineColorBlendAttachmentState> Attachments;
	for (int32 I = 0; I < ColorFormats.Num(); ++I)
	{
		// Each target has its own blend state. Targets that differ need independentBlend, which
		// CreateLogicalDevice enables only where the GPU supports it.
		const FBlendStateInitializerRHI::FRenderTarget& RT = Init.BlendState.RenderTargets[(size_t)I];
		VkPipelineColorBlendAttachmentState A{};
		A.blendEnable = RT.bEnable;
		A.colorBlendOp = VulkanUtil::ToBlendOp(RT.ColorBlendOp);
		A.srcColorBlendFactor = VulkanUtil::ToBlendFactor(RT.ColorSrcBlend);
		A.dstColorBlendFactor = VulkanUtil::ToBlendFactor(RT.ColorDestBlend);
		A.alphaBlendOp = VulkanUtil::ToBlendOp(RT.AlphaBlendOp);
		A.srcAlphaBlendFactor = VulkanUtil::ToBlendFactor(RT.AlphaSrcBlend);
		A.dstAlphaBlendFactor = VulkanUtil::ToBlendFactor(RT.AlphaDestBlend);
		// Keeps the four channel bits and drops any others, so 0x1F becomes 0x0F.
		A.colorWriteMask = RT.ColorWriteMask & 15;
		Attachments.Add(A);
	}
	VkPipelineColorBlendStateCreateInfo Blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
	Blend.attachmentCount = (uint32)Attachments.Num();
	Blend.pAttachments = Attachments.GetData();
	// Left out of the pipeline so that one state serves targets of any size; both have to be set
	// on the command list before drawing.
	const VkDynamicState Dynamic[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
	VkPipelineDynamicStateCreateInfo DynamicInfo{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
	DynamicInfo.dynamicStateCount = 2;
	DynamicInfo.pDynamicStates = Dynamic;

	VkGraphicsPipelineCreateInfo Info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
	Info.pNext = &Rendering;
	Info.stageCount = (uint32)StageInfos.Num();
	Info.pStages = StageInfos.GetData();
	Info.pVertexInputState = &VertexInput;
	Info.pInputAssemblyState = &Assembly;
	Info.pViewportState = &Viewport;
	Info.pRasterizationState = &Raster;
	Info.pMultisampleState = &Multisample;
	Info.pDepthStencilState = &DepthStencil;
	Info.pColorBlendState = &Blend;
	Info.pDynamicState = &DynamicInfo;
	Info.layout = State->Layout;
	if (!VERIFY_VK(vkCreateGraphicsPipelines(Device, PipelineCache, 1, &Info, nullptr, &State->Pipeline))) return nullptr;
	++NumPipelinesCreated;
	// Stored only once creation has succeeded, so a failed state is never returned from the cache.
	Bucket.Add(State);
	return State;
}

VkResult FVulkanDevice::SubmitToQueue(const VkSubmitInfo2& Submit, VkFence Fence)
{
	// Vulkan requires that a queue is used by one thread at a time. The result is passed back
	// unchecked for the caller to handle.
	std::lock_guard Lock(QueueMutex);
	return vkQueueSubmit2(Queue, 1, &Submit, Fence);
}

// Created on first use and without a lock of its own; ImmediateSubmit, UploadTexture and
// ReadbackTexture call it with ImmediateMutex held.
FRHICommandList& FVulkanDevice::GetImmediateCommandList()
{
	if (!ImmediateCmdList) ImmediateCmdList.reset(new FRHICommandList(*this));
	return *ImmediateCmdList;
}

void FVulkanDevice::ImmediateSubmit(const std::function<void(VkCommandBuffer)>& Record)
{
	// Held while Record runs, so a slow callback delays uploads and readbacks on other threads.
	std::lock_guard Lock(ImmediateMutex);
	FRHICommandList& CmdList = GetImmediateCommandList();
	Record(CmdList.GetCommandBuffer());
	CmdList.Submit();
}

bool FVulkanDevice::UploadTexture(FRHITexture* Texture, const void* Data, uint64 NumBytes)
{
	// The size must match exactly, since Data holds the whole texture in packed form and a smaller
	// source would be read past its end.
	if (!Texture || NumBytes != Texture->GetDesc().GetPackedSizeBytes())
	{
		UE_LOG(LogRHI, Error, "UploadTexture: %llu bytes given, the texture holds %llu", (unsigned long long)NumBytes,
		       Texture ? (unsigned long long)Texture->GetDesc().GetPackedSizeBytes() : 0ull);
		return false;
	}
	// The staging buffer is private to this call, so it is filled before the lock is taken, which
	// keeps other immediate work from waiting on the copy.
	FBufferRHIRef Staging = CreateBuffer(NumBytes, EBufferUsageFlags::Upload, "UploadStaging");
	if (!Staging) return false;
	std::memcpy(Staging->GetMappedData(), Data, NumBytes);
	std::lock_guard Lock(ImmediateMutex);
	FRHICommandList& CmdList = GetImmediateCommandList();
	CmdList.CopyBufferToTexture(Staging.Get(), Texture);
	// Staging is released on return, so this relies on Submit not coming back before the GPU has
	// finished reading it.
	CmdList.Submit();
	return true;
}

// Returns the packed contents, or an empty array when the texture is null or the staging buffer
// cannot be made.
TArray<uint8> FVulkanDevice::ReadbackTexture(FRHITexture* Texture)
{
	TArray<uint8> Result;
	if (!Texture) return Result;
	const uint64 NumBytes = Texture->GetDesc().GetPackedSizeBytes();
	std::lock_guard Lock(ImmediateMutex);
	// The buffer is kept between calls and only grows: one of 4 MB also serves a 1 MB texture,
	// while a 16 MB texture replaces it.
	if (!ReadbackStaging || ReadbackStaging->GetSize() < NumBytes)
	{
		// Dropped before the larger one is made, so both need not fit in memory at once.
		ReadbackStaging.Reset();
		ReadbackStaging = CreateBuffer(NumBytes, EBufferUsageFlags::Readback, "ReadbackStaging");
		if (!ReadbackStaging) return Result;
	}
	FRHICommandList& CmdList = GetImmediateCommandList();
	CmdList.CopyTextureToBuffer(Texture, ReadbackStaging.Get());
	CmdList.Submit();
	Result.resize(NumBytes);
	// The lock is still held because the next readback would overwrite the shared buffer. NumBytes
	// is copied instead of the buffer's size, which may be larger.
	std::memcpy(Result.GetData(), ReadbackStaging->GetMappedData(), NumBytes);
	return Result;
}
