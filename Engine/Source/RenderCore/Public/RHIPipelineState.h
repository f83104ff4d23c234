#pragma once
#include "RHIShader.h"
#include <array>

enum EBlendOperation : uint8 { BO_Add, BO_Subtract, BO_Min, BO_Max, BO_ReverseSubtract };
enum EBlendFactor : uint8
{
	BF_Zero, BF_One, BF_SourceColor, BF_InverseSourceColor, BF_SourceAlpha, BF_InverseSourceAlpha,
	BF_DestAlpha, BF_InverseDestAlpha, BF_DestColor, BF_InverseDestColor,
};
enum EColorWriteMask : uint8
{
	CW_RED = 1, CW_GREEN = 2, CW_BLUE = 4, CW_ALPHA = 8,
	CW_NONE = 0, CW_RGB = 7, CW_RGBA = 15,
};
enum ERasterizerFillMode : uint8 { FM_Solid, FM_Wireframe };
enum ERasterizerCullMode : uint8 { CM_None, CM_CW, CM_CCW };
enum ECompareFunction : uint8
{
	CF_Less, CF_LessEqual, CF_Greater, CF_GreaterEqual, CF_Equal, CF_NotEqual, CF_Never, CF_Always,
	// Depth is reversed (near is 1): nearer means greater.
	CF_DepthNearOrEqual = CF_GreaterEqual, CF_DepthNear = CF_Greater, CF_DepthFartherOrEqual = CF_LessEqual, CF_DepthFarther = CF_Less,
};

struct FBlendStateInitializerRHI
{
	struct FRenderTarget
	{
		bool bEnable = false;
		EBlendOperation ColorBlendOp = BO_Add;
		EBlendFactor ColorSrcBlend = BF_One;
		EBlendFactor ColorDestBlend = BF_Zero;
		EBlendOperation AlphaBlendOp = BO_Add;
		EBlendFactor AlphaSrcBlend = BF_One;
		EBlendFactor AlphaDestBlend = BF_Zero;
		uint8 ColorWriteMask = CW_RGBA;
	};
	std::array<FRenderTarget, MaxSimultaneousRenderTargets> RenderTargets{};
};

struct FRasterizerStateInitializerRHI
{
	ERasterizerFillMode FillMode = FM_Solid;
	ERasterizerCullMode CullMode = CM_None;
};

struct FDepthStencilStateInitializerRHI
{
	bool bEnableDepthWrite = false;
	ECompareFunction DepthTest = CF_Always;
	// Stencil stays off: nothing in the layer uses it yet.
};

// A named vertex layout. The layer's vertex shaders build their vertices from
// SV_VertexID and SV_InstanceID (screen rectangles, volume slice quads), so a
// declaration holds no attributes: it names which vertex-id scheme a pipeline
// is drawn with, and pipelines take no vertex buffers.
class FRHIVertexDeclaration
{
public:
	explicit FRHIVertexDeclaration(const char* InName) : Name(InName) {}
	const char* GetName() const { return Name; }

private:
	const char* Name;
};

struct FBoundShaderStateInput
{
	FRHIVertexDeclaration* VertexDeclarationRHI = nullptr;
	FShaderRHIRef VertexShaderRHI;
	FShaderRHIRef GeometryShaderRHI; // optional
	FShaderRHIRef PixelShaderRHI;
};

// Everything a graphics pipeline is made from. Render-target formats are
// taken from the render pass in progress when the state is set on a command
// list. There is no vertex input (see FRHIVertexDeclaration).
struct FGraphicsPipelineStateInitializer
{
	FBoundShaderStateInput BoundShaderState;
	FBlendStateInitializerRHI BlendState;
	FRasterizerStateInitializerRHI RasterizerState;
	FDepthStencilStateInitializerRHI DepthStencilState;
	EPrimitiveType PrimitiveType = PT_TriangleList;
	TArray<EPixelFormat> RenderTargetFormats;
	TArray<uint8> RenderTargetSRGB; // 1 where the target is sRGB
	EPixelFormat DepthStencilFormat = PF_Unknown;

	uint64 ComputeKey() const;
	bool operator==(const FGraphicsPipelineStateInitializer& O) const;
};

// A compute or graphics pipeline with the push-descriptor layout of all its
// stages. Built and cached by FVulkanDevice.
class FRHIPipelineState
{
public:
	FRHIPipelineState() = default;
	~FRHIPipelineState();
	FRHIPipelineState(const FRHIPipelineState&) = delete;
	FRHIPipelineState& operator=(const FRHIPipelineState&) = delete;

	struct FBindingSlot
	{
		uint32 Binding = 0;
		VkDescriptorType Type = VK_DESCRIPTOR_TYPE_MAX_ENUM;
		VkShaderStageFlags Stages = 0;
	};

	bool IsValid() const { return Pipeline != VK_NULL_HANDLE; }
	VkPipeline GetPipeline() const { return Pipeline; }
	VkPipelineLayout GetLayout() const { return Layout; }
	VkPipelineBindPoint GetBindPoint() const { return BindPoint; }
	const TArray<FBindingSlot>& GetBindingSlots() const { return Slots; }
	// The stages of a graphics pipeline (vertex, geometry, pixel); empty for
	// compute, whose shader owns its pipeline.
	const TArray<FShaderRHIRef>& GetShaders() const { return Shaders; }
	EPrimitiveType GetPrimitiveType() const { return Initializer.PrimitiveType; }

private:
	friend class FVulkanDevice;
	VkDevice Device = VK_NULL_HANDLE;
	VkPipeline Pipeline = VK_NULL_HANDLE;
	VkPipelineLayout Layout = VK_NULL_HANDLE;
	VkDescriptorSetLayout SetLayout = VK_NULL_HANDLE;
	VkPipelineBindPoint BindPoint = VK_PIPELINE_BIND_POINT_COMPUTE;
	TArray<FBindingSlot> Slots;
	TArray<FShaderRHIRef> Shaders;
	FGraphicsPipelineStateInitializer Initializer;
};
