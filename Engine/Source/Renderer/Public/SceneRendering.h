#pragma once
#include "GlobalShader.h"
#include "RenderTargetPool.h"
#include "SceneView.h"
#include "ScreenPass.h"

// A view as the renderer renders it: the scene view plus the global shader
// map of its feature level, its output rectangle, whether its
// post-processing runs as compute passes, and the film-grain texture it
// carries when film grain is on.
class FViewInfo : public FSceneView
{
public:
	explicit FViewInfo(const FInitOptions& Options);

	FScreenPassViewInfo GetScreenPassViewInfo() const;

	FIntRect ViewRect;
	FGlobalShaderMap* ShaderMap = nullptr;
	bool bUseComputePasses = true;
	TRefCountPtr<IPooledRenderTarget> FilmGrainTexture;
};
