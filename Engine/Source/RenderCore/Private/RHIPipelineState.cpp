/*
 * Turns a graphics pipeline state into a 64-bit key, compares two states, and releases the Vulkan
 * objects of a built pipeline. The key is a hash, so different states can share one; the equality
 * operator compares the fields themselves and gives the exact answer. Both cover the same fields,
 * so a field added to one belongs in the other as well.
 */
#include "RHIPipelineState.h"

namespace
{
uint64 Mix(uint64 H, uint64 V)
{
	// The old hash is shifted and fed back in, so the order of calls matters: mixing 1 and then 2
	// generally gives a different result from 2 and then 1.
	H ^= V + 0x9e3779b97f4a7c15ull + (H << 6) + (H >> 2);
	return H;
}
}

uint64 FGraphicsPipelineStateInitializer::ComputeKey() const
{
	uint64 H = 1469598103934665603ull;
	const FBoundShaderStateInput& B = BoundShaderState;
	// An unbound shader is mixed in as 0 rather than skipped, which keeps each stage at its own
	// place in the sequence.
	H = Mix(H, B.VertexShaderRHI ? B.VertexShaderRHI->GetId() : 0);
	H = Mix(H, B.GeometryShaderRHI ? B.GeometryShaderRHI->GetId() : 0);
	H = Mix(H, B.PixelShaderRHI ? B.PixelShaderRHI->GetId() : 0);
	for (const FBlendStateInitializerRHI::FRenderTarget& RT : BlendState.RenderTargets)
	{
		// Each field starts at its own byte, so values below 256 cannot overlap: a colour source
		// blend of 3 contributes 3 << 16, or 0x30000.
		H = Mix(H, (uint64)RT.bEnable | ((uint64)RT.ColorBlendOp << 8) | ((uint64)RT.ColorSrcBlend << 16) | ((uint64)RT.ColorDestBlend << 24)
			| ((uint64)RT.AlphaBlendOp << 32) | ((uint64)RT.AlphaSrcBlend << 40) | ((uint64)RT.AlphaDestBlend << 48)
			| ((uint64)RT.ColorWriteMask << 56));
	}
	H = Mix(H, (uint64)RasterizerState.FillMode | ((uint64)RasterizerState.CullMode << 8)
		| ((uint64)DepthStencilState.bEnableDepthWrite << 16) | ((uint64)DepthStencilState.DepthTest << 24)
		| ((uint64)PrimitiveType << 32) | ((uint64)DepthStencilFormat << 40));
	// The sRGB array may be shorter than the format array; a missing entry hashes as false.
	for (int32 I = 0; I < RenderTargetFormats.Num(); ++I)
		H = Mix(H, (uint64)RenderTargetFormats[I] | ((uint64)(RenderTargetSRGB.IsValidIndex(I) && RenderTargetSRGB[I]) << 8));
	return H;
}

bool FGraphicsPipelineStateInitializer::operator==(const FGraphicsPipelineStateInitializer& O) const
{
	auto SameRT = [](const FBlendStateInitializerRHI::FRenderTarget& A, const FBlendStateInitializerRHI::FRenderTarget& B)
	{
		return A.bEnable == B.bEnable && A.ColorBlendOp == B.ColorBlendOp && A.ColorSrcBlend == B.ColorSrcBlend
			&& A.ColorDestBlend == B.ColorDestBlend && A.AlphaBlendOp == B.AlphaBlendOp && A.AlphaSrcBlend == B.AlphaSrcBlend
			&& A.AlphaDestBlend == B.AlphaDestBlend && A.ColorWriteMask == B.ColorWriteMask;
	};
	for (size_t I = 0; I < BlendState.RenderTargets.size(); ++I)
		if (!SameRT(BlendState.RenderTargets[I], O.BlendState.RenderTargets[I])) return false;
	const FBoundShaderStateInput& B = BoundShaderState;
	const FBoundShaderStateInput& OB = O.BoundShaderState;
	return B.VertexShaderRHI == OB.VertexShaderRHI && B.GeometryShaderRHI == OB.GeometryShaderRHI && B.PixelShaderRHI == OB.PixelShaderRHI
		&& RasterizerState.FillMode == O.RasterizerState.FillMode && RasterizerState.CullMode == O.RasterizerState.CullMode
		&& DepthStencilState.bEnableDepthWrite == O.DepthStencilState.bEnableDepthWrite
		&& DepthStencilState.DepthTest == O.DepthStencilState.DepthTest && PrimitiveType == O.PrimitiveType
		&& RenderTargetFormats == O.RenderTargetFormats && RenderTargetSRGB == O.RenderTargetSRGB
		&& DepthStencilFormat == O.DepthStencilFormat;
}

FRHIPipelineState::~FRHIPipelineState()
{
	if (!Device) return;
	// The pipeline goes before the layouts it was built with.
	if (Pipeline) vkDestroyPipeline(Device, Pipeline, nullptr);
	if (Layout) vkDestroyPipelineLayout(Device, Layout, nullptr);
	if (SetLayout) vkDestroyDescriptorSetLayout(Device, SetLayout, nullptr);
}
