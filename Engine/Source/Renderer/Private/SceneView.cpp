/*
 * Builds the view family and its views from their option structs and prepares each view's final
 * post process settings. StartFinalPostprocessSettings blends in the world's volumes, and
 * EndFinalPostprocessSettings derives ColorScale from the result, so changes to the tint must be
 * made between the two calls.
 */
#include "SceneView.h"
#include "PostProcessVolume.h"
#include "SceneRendering.h"
#include "SceneViewFamily.h"

FSceneViewFamily::FSceneViewFamily(const ConstructionValues& CVS)
	: EngineShowFlags(CVS.EngineShowFlags), Time(CVS.Time), DeltaWorldTime(CVS.DeltaTime), FrameNumber(CVS.FrameNumber), World(CVS.World)
{
}

FSceneViewFamily::~FSceneViewFamily() = default;

FSceneViewFamilyContext::~FSceneViewFamilyContext()
{
	// The context owns its views, so they must be allocated with new and not deleted elsewhere.
	for (const FSceneView* View : Views) delete View;
	Views.Empty();
}

FSceneView::FSceneView(const FInitOptions& Options)
	: Family(Options.ViewFamily), State(Options.SceneViewStateInterface), UnscaledViewRect(Options.ViewRect),
	  UnconstrainedViewRect(Options.ViewRect), ViewLocation(Options.ViewOrigin), ViewRotation(Options.ViewRotation), FOV(Options.FOV),
	  FeatureLevel(Options.FeatureLevel), bIsMultiViewEnabled(Options.bIsMultiViewEnabled)
{
}

void FSceneView::StartFinalPostprocessSettings()
{
	// Starting from the defaults keeps a repeated call from blending the volumes in twice.
	FinalPostProcessSettings = FPostProcessSettings();
	if (Family) APostProcessVolume::BlendVolumesForView(Family->GetWorld(), ViewLocation, FinalPostProcessSettings);
}

void FSceneView::EndFinalPostprocessSettings()
{
	const FLinearColor& Tint = FinalPostProcessSettings.SceneColorTint;
	ColorScale = FLinearColor(Tint.R, Tint.G, Tint.B, 1.0f);
}

FViewInfo::FViewInfo(const FInitOptions& Options) : FSceneView(Options), ViewRect(Options.ViewRect)
{
	ShaderMap = GetGlobalShaderMap(FeatureLevel);
}

FScreenPassViewInfo FViewInfo::GetScreenPassViewInfo() const
{
	FScreenPassViewInfo Info;
	Info.FeatureLevel = FeatureLevel;
	Info.bUseMultiViewShaders = bIsMultiViewEnabled;
	Info.ViewIndex = ViewIndex;
	// Multi-view draws two instances; DrawScreenPass passes this count on.
	Info.InstanceCount = bIsMultiViewEnabled ? 2 : 1;
	return Info;
}
