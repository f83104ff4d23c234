/*
 * Works out how strongly each post process volume affects a view and folds the settings of those
 * that do into one result. BlendVolumesForView collects the world's volumes, orders them by
 * Priority and asks GetBlendWeightAt for each one's weight at the view location. Each blend works
 * on what the earlier ones left in InOut, so the order matters.
 */
#include "PostProcessVolume.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include <algorithm>
#include <cmath>

IMPLEMENT_UCLASS(APostProcessVolume, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(Settings, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(Priority, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(BlendRadius, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(BlendWeight, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(bEnabled, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bUnbound, CPF_Edit | CPF_BlueprintVisible);
}

APostProcessVolume::APostProcessVolume()
{
	RootComponent = CreateDefaultSubobject<USceneComponent>(FName("Root"));
}

float APostProcessVolume::GetBlendWeightAt(const FVector& ViewLocation) const
{
	const float Weight = std::clamp(BlendWeight, 0.0f, 1.0f);
	if (!bEnabled || Weight <= 0.0f) return 0.0f;
	if (bUnbound) return Weight;
	// The box is axis-aligned and centred on the actor, with a half extent of 100 units times the
	// scale: a scale of 2 reaches 200 units each way.
	const FVector Centre = GetActorLocation();
	const FVector Scale = GetActorScale3D();
	// Distance from the view to the box, 0 inside.
	auto Outside = [](double P, double C, double HalfExtent) { return std::max(0.0, std::abs(P - C) - std::abs(HalfExtent)); };
	const double DX = Outside(ViewLocation.X, Centre.X, 100.0 * Scale.X);
	const double DY = Outside(ViewLocation.Y, Centre.Y, 100.0 * Scale.Y);
	const double DZ = Outside(ViewLocation.Z, Centre.Z, 100.0 * Scale.Z);
	const double Distance = std::sqrt(DX * DX + DY * DY + DZ * DZ);
	if (Distance <= 0.0) return Weight;
	if (BlendRadius <= 0.0f || Distance >= BlendRadius) return 0.0f;
	// Linear falloff: with BlendRadius 100, a view 25 units outside the box gets 0.75 of Weight.
	// The check above rules out a division by zero.
	return Weight * (float)(1.0 - Distance / BlendRadius);
}

void APostProcessVolume::BlendVolumesForView(const UWorld* World, const FVector& ViewLocation, FPostProcessSettings& InOut)
{
	if (!World) return;
	TArray<const APostProcessVolume*> Volumes;
	World->ForEachActor([&](AActor* Actor) {
		if (const APostProcessVolume* Volume = Cast<APostProcessVolume>(Actor); IsValid(Volume)) Volumes.Add(Volume);
	});
	// Ascending, so higher priorities blend last, over the lower ones. Volumes of equal priority
	// keep the order in which the world visited them.
	std::stable_sort(Volumes.begin(), Volumes.end(), [](const APostProcessVolume* A, const APostProcessVolume* B) { return A->Priority < B->Priority; });
	for (const APostProcessVolume* Volume : Volumes)
	{
		const float Weight = Volume->GetBlendWeightAt(ViewLocation);
		if (Weight > 0.0f) InOut.BlendOverridden(Volume->Settings, Weight);
	}
}
