#pragma once
#include "CoreMinimal.h"
#include "PostProcessSettings.h"
#include "RHIDefinitions.h"
#include "SceneViewState.h"
#include "Math/IntRect.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"

class FSceneViewFamily;

// One view of a family: where it looks from, the rectangle of the output it
// fills, and the post-process settings blended for it.
class FSceneView
{
public:
	struct FInitOptions
	{
		const FSceneViewFamily* ViewFamily = nullptr;
		FSceneViewState* SceneViewStateInterface = nullptr;
		FIntRect ViewRect;
		FVector ViewOrigin = FVector(0.0, 0.0, 0.0);
		FRotator ViewRotation = FRotator(0.0, 0.0, 0.0);
		float FOV = 90.0f; // horizontal, degrees
		ERHIFeatureLevel::Type FeatureLevel = ERHIFeatureLevel::SM5;
		bool bIsMultiViewEnabled = false;
	};

	explicit FSceneView(const FInitOptions& Options);
	virtual ~FSceneView() = default;

	// Resets the final settings to the defaults and blends the family's
	// world's post-process volumes in for this view's location.
	void StartFinalPostprocessSettings();
	void OverridePostProcessSettings(const FPostProcessSettings& Src, float Weight) { FinalPostProcessSettings.BlendOverridden(Src, Weight); }
	// Derives ColorScale from the final settings (scene colour tint).
	void EndFinalPostprocessSettings();

	ERHIFeatureLevel::Type GetFeatureLevel() const { return FeatureLevel; }
	EShaderPlatform GetShaderPlatform() const { return GetFeatureLevelShaderPlatform(FeatureLevel); }

	const FSceneViewFamily* Family = nullptr;
	FSceneViewState* State = nullptr;
	FIntRect UnscaledViewRect;
	FIntRect UnconstrainedViewRect;
	FVector ViewLocation;
	FRotator ViewRotation;
	float FOV = 90.0f;
	FPostProcessSettings FinalPostProcessSettings;
	FLinearColor ColorScale = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	FLinearColor OverlayColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
	ERHIFeatureLevel::Type FeatureLevel = ERHIFeatureLevel::SM5;
	bool bIsMultiViewEnabled = false;
	int32 ViewIndex = 0;
};
