#pragma once
#include "Components/SceneComponent.h"
#include "Math/LinearColor.h"

class UMaterial;

enum class EAnalyticShape : uint8
{
	Sphere,
	Box,
	Plane,
};
DECLARE_UENUM(EAnalyticShape)

// A primitive of the scene pass, placed by the component's transform: a
// sphere of radius 50 times the X scale, a box of half-size 50 times the
// scale, or a rectangle in the component's XY plane of half-size 50 times
// the X and Y scale, facing its Z axis.
UCLASS()
class UShapeComponent : public USceneComponent
{
	DECLARE_UCLASS(UShapeComponent, USceneComponent)
public:
	UShapeComponent() = default;

	EAnalyticShape Shape = EAnalyticShape::Sphere;
	FLinearColor BaseColor = FLinearColor(0.8f, 0.8f, 0.8f, 1.0f);
	FLinearColor EmissiveColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
	TObjectPtr<UMaterial> Material;
};
