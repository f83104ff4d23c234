#pragma once
#include "PostProcess/PostProcessCombineLUTs.h"
#include "RenderGraphResources.h"
#include "SceneRendering.h"

class FRDGBuilder;
class FSceneViewFamily;
struct FSceneDescription;

// How the last view of a family was rendered.
struct FSceneRenderStats
{
	ELUTSource LUTSource = ELUTSource::Own;
	bool bTonemapFromExtension = false;
};

// Renders each view of a family into its rectangle of Output (RGBA8,
// unordered access and render target): the scene colour, exposure, bloom,
// the colour-grading LUT, the tone mapper.
class FSceneRenderer
{
public:
	// Gathers the active extensions into the family and lets them set it up.
	static void GatherViewExtensions(FSceneViewFamily& Family);
	static FSceneRenderStats Render(FRDGBuilder& GraphBuilder, const FSceneViewFamily& Family, const FSceneDescription& Scene, FRDGTextureRef Output);
	// The same for one view over a given HDR scene colour (tests, benchmarks).
	static FSceneRenderStats RenderPostProcessing(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FScreenPassTexture& SceneColor,
	                                              const FScreenPassRenderTarget& Output);
	// The film-grain texture views carry while film grain is on (64 x 64 noise).
	static TRefCountPtr<IPooledRenderTarget> GetFilmGrainTexture();
};
