/*
 * Holds a compiled shader as a Vulkan module for as long as the object lives, along with its entry
 * point, reflection data and an id allocated by the device.
 */
#include "RHIShader.h"
#include "VulkanDevice.h"
#include "VulkanUtil.h"

FRHIShader::FRHIShader(FVulkanDevice& InDevice, const FShaderCompilerOutput& Output, const FString& InDebugName)
	: Device(InDevice), Frequency(Output.Frequency), EntryPoint(Output.EntryPointName), DebugName(InDebugName),
	  Reflection(Output.Reflection), Id(InDevice.AllocateObjectId())
{
	VkShaderModuleCreateInfo Info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
	// Vulkan wants the size in bytes: 100 code words give 400.
	Info.codeSize = Output.Code.size() * sizeof(uint32);
	Info.pCode = Output.Code.GetData();
	VERIFY_VK(vkCreateShaderModule(Device.GetDevice(), &Info, nullptr, &Module));
}

FRHIShader::~FRHIShader()
{
	ComputePipeline.Reset();
	if (Module) vkDestroyShaderModule(Device.GetDevice(), Module, nullptr);
}
