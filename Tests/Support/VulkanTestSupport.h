#pragma once
#include <vulkan/vulkan.h>

// The loader unloads the driver and the validation layer with the last
// instance; their static allocations then look leaked to LeakSanitizer. One
// instance with the layer that lives as long as the process keeps both loaded.
inline void KeepVulkanDriverLoaded()
{
	static VkInstance Instance = []
	{
		VkApplicationInfo App{VK_STRUCTURE_TYPE_APPLICATION_INFO};
		App.apiVersion = VK_API_VERSION_1_3;
		VkInstanceCreateInfo Info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
		Info.pApplicationInfo = &App;
		const char* Layer = "VK_LAYER_KHRONOS_validation";
		Info.enabledLayerCount = 1;
		Info.ppEnabledLayerNames = &Layer;
		VkInstance I = VK_NULL_HANDLE;
		vkCreateInstance(&Info, nullptr, &I);
		uint32_t Count = 0;
		if (I) vkEnumeratePhysicalDevices(I, &Count, nullptr);
		return I;
	}();
	(void)Instance;
}
