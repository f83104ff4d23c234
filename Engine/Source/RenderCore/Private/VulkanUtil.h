/*
 * Declares the stateless enumeration translations and a macro that turns a Vulkan call's result
 * into a logged success flag, naming failures through ResultString.
 */
#pragma once
#include "RHIDefinitions.h"
#include "RHIPipelineState.h"
#include "ShaderReflection.h"
#include <vulkan/vulkan.h>

// Translations from the layer's enumerations to Vulkan's.
namespace VulkanUtil
{
	VkFormat ToVkFormat(EPixelFormat Format, bool bSRGB);

	struct FAccessInfo
	{
		VkPipelineStageFlags2 Stages;
		VkAccessFlags2 Access;
		VkImageLayout Layout;
	};
	FAccessInfo GetAccessInfo(ERHIAccess Access);
	bool IsWriteAccess(ERHIAccess Access);

	VkDescriptorType ToDescriptorType(EShaderResourceType Type);
	VkShaderStageFlagBits ToShaderStage(EShaderFrequency Frequency);
	VkBlendOp ToBlendOp(EBlendOperation Op);
	VkBlendFactor ToBlendFactor(EBlendFactor Factor);
	VkCompareOp ToCompareOp(ECompareFunction Func);
	const char* ResultString(VkResult Result);
}

// Evaluates Call once and yields true only for VK_SUCCESS, so positive codes such as VK_TIMEOUT
// are logged as failures too. Being a lambda call, it fits inside a condition.
#define VERIFY_VK(Call) \
	[&]() { VkResult R_ = (Call); if (R_ != VK_SUCCESS) UE_LOG(LogVulkan, Error, "%s failed: %s (%s:%d)", #Call, VulkanUtil::ResultString(R_), __FILE__, __LINE__); return R_ == VK_SUCCESS; }()
