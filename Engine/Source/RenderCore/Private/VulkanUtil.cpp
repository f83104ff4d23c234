/*
 * Translates the layer's enumerations into Vulkan values, byte sizes and printable names, almost
 * entirely through switch tables. The functions keep no state and call nothing else, so they work
 * in any order and from any thread. Unlisted input is neither logged nor asserted: it yields a
 * fallback, which is sometimes a recognisable sentinel (0 bytes, an undefined format) and
 * sometimes an ordinary value such as additive blending. A new enumerator therefore has to be
 * added to each table that takes its type, or it silently gets that fallback.
 */
#include "VulkanUtil.h"

// RHIDefinitions.h only declares these categories extern; they need exactly one definition in the
// program, or linking fails.
DEFINE_LOG_CATEGORY(LogRHI)
DEFINE_LOG_CATEGORY(LogVulkan)
DEFINE_LOG_CATEGORY(LogShaderCompilers)

uint32 GetPixelFormatBytes(EPixelFormat Format)
{
	switch (Format)
	{
	case PF_FloatRGBA: return 8;
	case PF_A32B32G32R32F: return 16;
	case PF_R8G8B8A8: return 4;
	case PF_A2B10G10R10: return 4;
	case PF_R16F: return 2;
	case PF_R32_FLOAT: return 4;
	case PF_G8: return 1;
	default: return 0;
	}
}

// Returns a string literal, as the other name functions here do: it is never null, lives as long
// as the program and must not be freed.
const char* GetPixelFormatString(EPixelFormat Format)
{
	switch (Format)
	{
	case PF_FloatRGBA: return "PF_FloatRGBA";
	case PF_A32B32G32R32F: return "PF_A32B32G32R32F";
	case PF_R8G8B8A8: return "PF_R8G8B8A8";
	case PF_A2B10G10R10: return "PF_A2B10G10R10";
	case PF_R16F: return "PF_R16F";
	case PF_R32_FLOAT: return "PF_R32_FLOAT";
	case PF_G8: return "PF_G8";
	default: return "PF_Unknown";
	}
}

const char* GetRHIAccessName(ERHIAccess Access)
{
	switch (Access)
	{
	case ERHIAccess::SRVCompute: return "SRVCompute";
	case ERHIAccess::SRVGraphics: return "SRVGraphics";
	case ERHIAccess::UAVCompute: return "UAVCompute";
	case ERHIAccess::UAVGraphics: return "UAVGraphics";
	case ERHIAccess::RTV: return "RTV";
	case ERHIAccess::CopySrc: return "CopySrc";
	case ERHIAccess::CopyDest: return "CopyDest";
	default: return "Unknown";
	}
}

const char* GetShaderFrequencyString(EShaderFrequency Frequency)
{
	switch (Frequency)
	{
	case SF_Vertex: return "SF_Vertex";
	case SF_Pixel: return "SF_Pixel";
	case SF_Geometry: return "SF_Geometry";
	case SF_Compute: return "SF_Compute";
	default: return "SF_Unknown";
	}
}

const char* GetFeatureLevelName(ERHIFeatureLevel::Type FeatureLevel)
{
	switch (FeatureLevel)
	{
	case ERHIFeatureLevel::ES3_1: return "ES3_1";
	case ERHIFeatureLevel::SM5: return "SM5";
	case ERHIFeatureLevel::SM6: return "SM6";
	default: return "Unknown";
	}
}

// SM5 is the fallback as well as a real case, so an out-of-range level such as Num also selects
// SP_VULKAN_SM5.
EShaderPlatform GetFeatureLevelShaderPlatform(ERHIFeatureLevel::Type FeatureLevel)
{
	switch (FeatureLevel)
	{
	case ERHIFeatureLevel::ES3_1: return SP_VULKAN_ES3_1;
	case ERHIFeatureLevel::SM6: return SP_VULKAN_SM6;
	default: return SP_VULKAN_SM5;
	}
}

// Inverts GetFeatureLevelShaderPlatform for the three real platforms. IsFeatureLevelSupported
// compares against this result numerically: on SP_VULKAN_SM5 a request for SM6 tests 4 <= 3 and is
// refused.
ERHIFeatureLevel::Type GetMaxSupportedFeatureLevel(EShaderPlatform Platform)
{
	switch (Platform)
	{
	case SP_VULKAN_ES3_1: return ERHIFeatureLevel::ES3_1;
	case SP_VULKAN_SM6: return ERHIFeatureLevel::SM6;
	default: return ERHIFeatureLevel::SM5;
	}
}

const char* GetShaderResourceTypeName(EShaderResourceType Type)
{
	switch (Type)
	{
	case EShaderResourceType::UniformBuffer: return "UniformBuffer";
	case EShaderResourceType::Texture: return "Texture";
	case EShaderResourceType::Sampler: return "Sampler";
	case EShaderResourceType::UAVTexture: return "UAVTexture";
	case EShaderResourceType::StructuredBuffer: return "StructuredBuffer";
	case EShaderResourceType::RWStructuredBuffer: return "RWStructuredBuffer";
	}
	// Reached only by values outside the enumeration; with no default label, compilers that check
	// enum switches can warn when a new type is left out.
	return "Unknown";
}

namespace VulkanUtil
{
VkFormat ToVkFormat(EPixelFormat Format, bool bSRGB)
{
	switch (Format)
	{
	case PF_FloatRGBA: return VK_FORMAT_R16G16B16A16_SFLOAT;
	case PF_A32B32G32R32F: return VK_FORMAT_R32G32B32A32_SFLOAT;
	// The only format here that honours bSRGB; the others ignore it. The sRGB variant makes the
	// hardware convert to linear on sampling and back on render-target writes, while the stored
	// bytes keep the same size.
	case PF_R8G8B8A8: return bSRGB ? VK_FORMAT_R8G8B8A8_SRGB : VK_FORMAT_R8G8B8A8_UNORM;
	case PF_A2B10G10R10: return VK_FORMAT_A2B10G10R10_UNORM_PACK32;
	case PF_R16F: return VK_FORMAT_R16_SFLOAT;
	case PF_R32_FLOAT: return VK_FORMAT_R32_SFLOAT;
	case PF_G8: return VK_FORMAT_R8_UNORM;
	default: return VK_FORMAT_UNDEFINED;
	}
}

// Gives the stages, accesses and image layout that describe one side of a barrier. The layout
// matters only for images; buffers use just the first two members.
FAccessInfo GetAccessInfo(ERHIAccess Access)
{
	// The graphics states don't say which stage uses the resource, so they cover all three
	// graphics stages of EShaderFrequency.
	constexpr VkPipelineStageFlags2 GraphicsShaders = VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT
		| VK_PIPELINE_STAGE_2_GEOMETRY_SHADER_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
	switch (Access)
	{
	case ERHIAccess::SRVCompute:
		// Both read bits are needed because one state serves textures and structured buffers:
		// ToDescriptorType binds the latter as storage buffers, whose reads the sampled bit
		// doesn't cover.
		return {VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_READ_BIT,
		        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
	case ERHIAccess::SRVGraphics:
		return {GraphicsShaders, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_READ_BIT,
		        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
	case ERHIAccess::UAVCompute:
		return {VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT, VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT,
		        VK_IMAGE_LAYOUT_GENERAL};
	case ERHIAccess::UAVGraphics:
		return {GraphicsShaders, VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT, VK_IMAGE_LAYOUT_GENERAL};
	case ERHIAccess::RTV:
		// Blending and loading earlier contents read the attachment, so write access alone would
		// leave those reads unsynchronised.
		return {VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
		        VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
	case ERHIAccess::CopySrc:
		return {VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL};
	case ERHIAccess::CopyDest:
		return {VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL};
	default:
		// As the old state this waits for nothing and lets the image contents be discarded. Vulkan
		// doesn't accept the undefined layout as the new layout of a transition.
		return {VK_PIPELINE_STAGE_2_NONE, VK_ACCESS_2_NONE, VK_IMAGE_LAYOUT_UNDEFINED};
	}
}

// UAV states count as writes even if a shader only reads; Unknown counts as no write.
bool IsWriteAccess(ERHIAccess Access)
{
	return Access == ERHIAccess::UAVCompute || Access == ERHIAccess::UAVGraphics || Access == ERHIAccess::RTV
		|| Access == ERHIAccess::CopyDest;
}

VkDescriptorType ToDescriptorType(EShaderResourceType Type)
{
	switch (Type)
	{
	case EShaderResourceType::UniformBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
	case EShaderResourceType::Texture: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
	case EShaderResourceType::Sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
	case EShaderResourceType::UAVTexture: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
	case EShaderResourceType::StructuredBuffer:
	// Vulkan has one storage-buffer type for both; read-only use is declared in the shader, not in
	// the descriptor.
	case EShaderResourceType::RWStructuredBuffer: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
	}
	// A sentinel, not a usable descriptor type.
	return VK_DESCRIPTOR_TYPE_MAX_ENUM;
}

VkShaderStageFlagBits ToShaderStage(EShaderFrequency Frequency)
{
	switch (Frequency)
	{
	case SF_Vertex: return VK_SHADER_STAGE_VERTEX_BIT;
	case SF_Pixel: return VK_SHADER_STAGE_FRAGMENT_BIT;
	case SF_Geometry: return VK_SHADER_STAGE_GEOMETRY_BIT;
	default: return VK_SHADER_STAGE_COMPUTE_BIT;
	}
}

VkBlendOp ToBlendOp(EBlendOperation Op)
{
	switch (Op)
	{
	// Subtract is source minus destination and ReverseSubtract the opposite; Min and Max ignore
	// the blend factors.
	case BO_Subtract: return VK_BLEND_OP_SUBTRACT;
	case BO_Min: return VK_BLEND_OP_MIN;
	case BO_Max: return VK_BLEND_OP_MAX;
	case BO_ReverseSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
	default: return VK_BLEND_OP_ADD;
	}
}

VkBlendFactor ToBlendFactor(EBlendFactor Factor)
{
	switch (Factor)
	{
	case BF_Zero: return VK_BLEND_FACTOR_ZERO;
	case BF_One: return VK_BLEND_FACTOR_ONE;
	case BF_SourceColor: return VK_BLEND_FACTOR_SRC_COLOR;
	case BF_InverseSourceColor: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
	// With BF_InverseSourceAlpha for the destination and addition, a source alpha of 0.25 gives
	// 0.25 x source + 0.75 x destination.
	case BF_SourceAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
	case BF_InverseSourceAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
	case BF_DestAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
	case BF_InverseDestAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
	case BF_DestColor: return VK_BLEND_FACTOR_DST_COLOR;
	case BF_InverseDestColor: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
	}
	return VK_BLEND_FACTOR_ONE;
}

// The incoming value is the left operand: with CF_Greater, a fragment depth of 0.7 passes against
// a stored 0.5. Unlisted functions let everything pass.
VkCompareOp ToCompareOp(ECompareFunction Func)
{
	switch (Func)
	{
	case CF_Less: return VK_COMPARE_OP_LESS;
	case CF_LessEqual: return VK_COMPARE_OP_LESS_OR_EQUAL;
	case CF_Greater: return VK_COMPARE_OP_GREATER;
	case CF_GreaterEqual: return VK_COMPARE_OP_GREATER_OR_EQUAL;
	case CF_Equal: return VK_COMPARE_OP_EQUAL;
	case CF_NotEqual: return VK_COMPARE_OP_NOT_EQUAL;
	case CF_Never: return VK_COMPARE_OP_NEVER;
	default: return VK_COMPARE_OP_ALWAYS;
	}
}

const char* ResultString(VkResult Result)
{
	switch (Result)
	{
	case VK_SUCCESS: return "VK_SUCCESS";
	case VK_NOT_READY: return "VK_NOT_READY";
	case VK_TIMEOUT: return "VK_TIMEOUT";
	case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
	case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
	case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
	case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
	case VK_ERROR_LAYER_NOT_PRESENT: return "VK_ERROR_LAYER_NOT_PRESENT";
	case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
	case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
	case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
	case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
	// Other codes share this text, so the numeric value is lost to the log.
	default: return "VkResult error";
	}
}
}
