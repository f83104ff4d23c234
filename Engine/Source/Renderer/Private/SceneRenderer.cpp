/*
 * Drives the rendering of a view family, from scene colour to the final output. For each view with
 * a non-empty rect, Render creates a scene colour texture, adds the scene pass to fill it and
 * hands it to RenderPostProcessing, which chains exposure, bloom, local exposure and colour
 * grading into the tonemap stage. Render does not call GatherViewExtensions, so extensions take
 * part only if the caller has gathered them for the family.
 */
#include "SceneRenderer.h"
#include "PostProcess/PostProcessPasses.h"
#include "PostProcess/PostProcessTonemap.h"
#include "RenderGraphBuilder.h"
#include "ScenePass.h"
#include "SceneViewFamily.h"
#include "VulkanDevice.h"
#include <random>

void FSceneRenderer::GatherViewExtensions(FSceneViewFamily& Family)
{
	Family.ViewExtensions = FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext(Family.GetWorld()));
	for (const FSceneViewExtensionRef& Extension : Family.ViewExtensions) Extension->SetupViewFamily(Family);
	// Each step runs for all extensions before the next begins: family set-up first, then every
	// view, then the start of rendering. An extension can therefore rely on the family being set
	// up by all of them when SetupView is called.
	for (const FSceneView* View : Family.Views)
		for (const FSceneViewExtensionRef& Extension : Family.ViewExtensions) Extension->SetupView(Family, const_cast<FSceneView&>(*View));
	for (const FSceneViewExtensionRef& Extension : Family.ViewExtensions) Extension->BeginRenderViewFamily(Family);
}

TRefCountPtr<IPooledRenderTarget> FSceneRenderer::GetFilmGrainTexture()
{
	static TRefCountPtr<IPooledRenderTarget> Texture;
	static FVulkanDevice* MadeOn = nullptr;
	FVulkanDevice* Device = FVulkanDevice::GetCurrent();
	if (!Device) return nullptr;
	// Reused only on the device it was made on and while it still has its RHI texture; otherwise
	// it is built again below.
	if (Texture && MadeOn == Device && Texture->GetRHI()) return Texture;
	constexpr int32 Size = 64;
	FTextureRHIRef RHI = Device->CreateTexture(FRHITextureDesc::Create2D(Size, Size, PF_R32_FLOAT, TexCreate_ShaderResource));
	// The fixed seed gives a rebuilt texture the same noise as before.
	std::mt19937 Random(1234);
	std::uniform_real_distribution<float> Uniform(0.0f, 1.0f);
	TArray<float> Noise;
	for (int32 I = 0; I < Size * Size; ++I) Noise.Add(Uniform(Random));
	Device->UploadTexture(RHI.Get(), Noise.GetData(), (uint64)Noise.Num() * sizeof(float));
	Texture = CreateRenderTarget(RHI, "FilmGrain");
	MadeOn = Device;
	return Texture;
}

FSceneRenderStats FSceneRenderer::RenderPostProcessing(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FScreenPassTexture& SceneColor,
                                                       const FScreenPassRenderTarget& Output)
{
	FSceneRenderStats Stats;
	FTonemapStageInputs Stage;
	Stage.SceneColor = SceneColor;
	Stage.Output = Output;
	Stage.EyeAdaptation = AddExposurePass(GraphBuilder, View, SceneColor);
	Stage.Bloom = AddBloomPasses(GraphBuilder, View, SceneColor);
	const bool bPostProcessing = !View.Family || View.Family->EngineShowFlags.PostProcessing;
	Stage.bGammaOnly = !bPostProcessing;
	// Local exposure takes the eye adaptation result as an input, so it has to come after the
	// exposure pass.
	if (bPostProcessing && ShouldUseLocalExposure(View.FinalPostProcessSettings))
	{
		const FLocalExposureTextures LocalExposure = AddLocalExposurePasses(GraphBuilder, View, SceneColor, Stage.EyeAdaptation);
		Stage.LocalExposureGrid = LocalExposure.Grid;
		Stage.BlurredLogLuminance = LocalExposure.BlurredLogLuminance;
	}
	Stage.ColorGradingLUT = bPostProcessing ? AddColorGradingLUTStage(GraphBuilder, View, Stats.LUTSource) : nullptr;
	if (!Stage.ColorGradingLUT)
	{
		// Gamma only reads no LUT, but the parameter stays bound.
		Stage.ColorGradingLUT = CreateBlackDummyTexture(GraphBuilder);
	}
	AddTonemapStage(GraphBuilder, View, Stage, Stats.bTonemapFromExtension);
	// Advanced after the view's passes have been added, so they are all set up with the same
	// index.
	if (View.State) ++View.State->FrameIndex;
	return Stats;
}

FSceneRenderStats FSceneRenderer::Render(FRDGBuilder& GraphBuilder, const FSceneViewFamily& Family, const FSceneDescription& Scene, FRDGTextureRef Output)
{
	FSceneRenderStats Stats;
	for (const FSceneView* SceneView : Family.Views)
	{
		// The cast is unchecked: every view in the family must be an FViewInfo.
		const FViewInfo& View = static_cast<const FViewInfo&>(*SceneView);
		const FIntRect Rect = View.ViewRect;
		if (Rect.IsEmpty()) continue;
		FRDGTextureRef SceneColorTexture = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(Rect.Size(), PF_FloatRGBA, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource), "SceneColor");
		// Scene colour starts at the origin wherever the view sits in Output. A 960x1080 view at
		// (960, 0) renders into its own 960x1080 texture and is written to its own rect at the
		// end.
		const FScreenPassTexture SceneColor(SceneColorTexture, FIntRect(FIntPoint::ZeroValue, Rect.Size()));
		AddScenePass(GraphBuilder, View, Scene, SceneColor);
		// ELoad keeps what other views have already drawn to Output. Stats is replaced each time,
		// so the caller gets those of the last view drawn.
		Stats = RenderPostProcessing(GraphBuilder, View, SceneColor, FScreenPassRenderTarget(Output, Rect, ERenderTargetLoadAction::ELoad));
	}
	return Stats;
}
