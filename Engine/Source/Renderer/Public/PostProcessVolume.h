#pragma once
#include "GameFramework/Actor.h"
#include "PostProcessSettings.h"

class UWorld;

// A placed region of post-process settings. Unbound volumes apply
// everywhere; bound ones apply inside their box (half-extent 100 units times
// the actor's scale, centred on the actor) and fade out over BlendRadius.
// Volumes blend into a view in rising Priority (equal priorities in level order).
UCLASS()
class APostProcessVolume : public AActor
{
	DECLARE_UCLASS(APostProcessVolume, AActor)
public:
	APostProcessVolume();

	FPostProcessSettings Settings;
	float Priority = 0.0f;
	float BlendRadius = 100.0f;
	float BlendWeight = 1.0f;
	bool bEnabled = true;
	bool bUnbound = true;

	// The weight this volume gives a view at ViewLocation, in [0, 1].
	float GetBlendWeightAt(const FVector& ViewLocation) const;

	// Blends the enabled volumes of the world's visible levels into InOut.
	static void BlendVolumesForView(const UWorld* World, const FVector& ViewLocation, FPostProcessSettings& InOut);
};
