#pragma once
#include "RenderGraphResources.h"
#include "ScreenRendering.h"
#include "Math/IntRect.h"

// A graph texture and the rectangle of it that holds a view.
struct FScreenPassTexture
{
	FScreenPassTexture() = default;
	explicit FScreenPassTexture(FRDGTextureRef InTexture) : Texture(InTexture)
	{
		if (Texture) ViewRect = FIntRect(FIntPoint::ZeroValue, Texture->Desc.Extent);
	}
	FScreenPassTexture(FRDGTextureRef InTexture, FIntRect InViewRect) : Texture(InTexture), ViewRect(InViewRect) {}

	bool IsValid() const { return Texture != nullptr && !ViewRect.IsEmpty(); }
	bool operator==(const FScreenPassTexture& O) const { return Texture == O.Texture && ViewRect == O.ViewRect; }

	FRDGTextureRef Texture = nullptr;
	FIntRect ViewRect;
};

// A screen-pass texture bound as the target of a pass, with its load action.
struct FScreenPassRenderTarget : public FScreenPassTexture
{
	FScreenPassRenderTarget() = default;
	FScreenPassRenderTarget(FRDGTextureRef InTexture, FIntRect InViewRect, ERenderTargetLoadAction InLoadAction)
		: FScreenPassTexture(InTexture, InViewRect), LoadAction(InLoadAction) {}
	FScreenPassRenderTarget(const FScreenPassTexture& InTexture, ERenderTargetLoadAction InLoadAction)
		: FScreenPassTexture(InTexture), LoadAction(InLoadAction) {}

	FRenderTargetBinding GetRenderTargetBinding() const { return FRenderTargetBinding(Texture, LoadAction); }

	ERenderTargetLoadAction LoadAction = ERenderTargetLoadAction::ENoAction;
};

inline FScreenPassTextureViewport MakeScreenPassViewport(const FScreenPassTexture& Texture)
{
	return FScreenPassTextureViewport(Texture.Texture ? Texture.Texture->Desc.Extent : FIntPoint::ZeroValue, Texture.ViewRect);
}

// The four values of a view that the screen-pass draw reads: the feature
// level, the multi-view flag, the index of the view among the family's
// views, and the instance count (two for multi-view, else one).
struct FScreenPassViewInfo
{
	ERHIFeatureLevel::Type FeatureLevel = ERHIFeatureLevel::SM5;
	bool bUseMultiViewShaders = false;
	int32 ViewIndex = 0;
	uint32 InstanceCount = 1;
};

// The screen-pass draw: fills the output viewport's rectangle (which must be
// the viewport set on the list) and maps the input viewport's rectangle onto
// it as texture coordinates, with the pipeline already set.
void DrawScreenPass(FRHICommandList& RHICmdList, const FScreenPassViewInfo& ViewInfo, const FScreenPassTextureViewport& OutputViewport,
                    const FScreenPassTextureViewport& InputViewport, const TShaderRef<FShader>& VertexShader, EDrawRectangleFlags Flags = EDRF_Default);
