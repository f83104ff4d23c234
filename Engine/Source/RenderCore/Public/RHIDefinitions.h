#pragma once
#include "CoreMinimal.h"

// Enumerations shared by the render hardware interface: formats, dimensions,
// resource states, shader stages and render-pass actions.

DECLARE_LOG_CATEGORY_EXTERN(LogRHI, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogVulkan, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogShaderCompilers, Log, All)

enum EPixelFormat : uint8
{
	PF_Unknown,
	PF_FloatRGBA,        // RGBA 16-bit float
	PF_A32B32G32R32F,    // RGBA 32-bit float
	PF_R8G8B8A8,         // RGBA 8-bit unorm; sRGB with ETextureCreateFlags::SRGB
	PF_A2B10G10R10,      // 10:10:10:2 unorm, red in the low bits
	PF_R16F,
	PF_R32_FLOAT,
	PF_G8,               // one 8-bit unorm channel
	PF_MAX
};

// Bytes of one texel of a format.
RENDERCORE_API uint32 GetPixelFormatBytes(EPixelFormat Format);
RENDERCORE_API const char* GetPixelFormatString(EPixelFormat Format);

enum class ETextureDimension : uint8
{
	Texture2D,
	Texture2DArray,
	Texture3D,
};

enum class ETextureCreateFlags : uint32
{
	None = 0,
	ShaderResource = 1 << 0,
	UAV = 1 << 1,
	RenderTargetable = 1 << 2,
	SRGB = 1 << 3,
};
constexpr ETextureCreateFlags operator|(ETextureCreateFlags A, ETextureCreateFlags B) { return ETextureCreateFlags((uint32)A | (uint32)B); }
constexpr ETextureCreateFlags operator&(ETextureCreateFlags A, ETextureCreateFlags B) { return ETextureCreateFlags((uint32)A & (uint32)B); }
constexpr bool EnumHasAnyFlags(ETextureCreateFlags V, ETextureCreateFlags F) { return ((uint32)V & (uint32)F) != 0; }
constexpr ETextureCreateFlags TexCreate_None = ETextureCreateFlags::None;
constexpr ETextureCreateFlags TexCreate_ShaderResource = ETextureCreateFlags::ShaderResource;
constexpr ETextureCreateFlags TexCreate_UAV = ETextureCreateFlags::UAV;
constexpr ETextureCreateFlags TexCreate_RenderTargetable = ETextureCreateFlags::RenderTargetable;
constexpr ETextureCreateFlags TexCreate_SRGB = ETextureCreateFlags::SRGB;

enum class EBufferUsageFlags : uint32
{
	None = 0,
	UniformBuffer = 1 << 0,
	StructuredBuffer = 1 << 1, // storage buffer, readable and writable by shaders
	VertexBuffer = 1 << 2,
	IndexBuffer = 1 << 3,
	Upload = 1 << 4,           // host-visible, written by the CPU
	Readback = 1 << 5,         // host-visible, read by the CPU
};
constexpr EBufferUsageFlags operator|(EBufferUsageFlags A, EBufferUsageFlags B) { return EBufferUsageFlags((uint32)A | (uint32)B); }
constexpr bool EnumHasAnyFlags(EBufferUsageFlags V, EBufferUsageFlags F) { return ((uint32)V & (uint32)F) != 0; }

// The state a resource is in for the next commands that use it.
enum class ERHIAccess : uint8
{
	Unknown,      // contents may be discarded
	SRVCompute,
	SRVGraphics,
	UAVCompute,
	UAVGraphics,
	RTV,
	CopySrc,
	CopyDest,
};
RENDERCORE_API const char* GetRHIAccessName(ERHIAccess Access);

// What a shader may use. The device runs SM5; ES3_1 is the mobile subset.
namespace ERHIFeatureLevel
{
	enum Type : uint8 { ES3_1 = 1, SM5 = 3, SM6 = 4, Num = 5 };
}
RENDERCORE_API const char* GetFeatureLevelName(ERHIFeatureLevel::Type FeatureLevel);

// The targets shaders are compiled for, one per feature level on Vulkan.
enum EShaderPlatform : uint8
{
	SP_VULKAN_ES3_1,
	SP_VULKAN_SM5,
	SP_VULKAN_SM6,
	SP_NumPlatforms
};
RENDERCORE_API EShaderPlatform GetFeatureLevelShaderPlatform(ERHIFeatureLevel::Type FeatureLevel);
RENDERCORE_API ERHIFeatureLevel::Type GetMaxSupportedFeatureLevel(EShaderPlatform Platform);
inline bool IsFeatureLevelSupported(EShaderPlatform Platform, ERHIFeatureLevel::Type FeatureLevel)
{
	return FeatureLevel <= GetMaxSupportedFeatureLevel(Platform);
}
// The feature level the device runs.
constexpr ERHIFeatureLevel::Type GMaxRHIFeatureLevel = ERHIFeatureLevel::SM5;

enum EShaderFrequency : uint8
{
	SF_Vertex,
	SF_Pixel,
	SF_Geometry,
	SF_Compute,
	SF_NumFrequencies
};
RENDERCORE_API const char* GetShaderFrequencyString(EShaderFrequency Frequency);

enum class ERenderTargetLoadAction : uint8 { ENoAction, ELoad, EClear };
enum class ERenderTargetStoreAction : uint8 { ENoAction, EStore };

enum EPrimitiveType : uint8
{
	PT_TriangleList,
	PT_TriangleStrip,
};

constexpr int32 MaxSimultaneousRenderTargets = 8;
