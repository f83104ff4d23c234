#pragma once
#include "Materials/MaterialInterface.h"

// A material of the scene pass: a short HLSL surface function body that may
// change S.BaseColor, S.Emissive and S.WorldNormal of an FMaterialSurface S,
// reading S.WorldPosition, S.LocalPosition and S.Time. It is compiled into
// the scene pass of the worlds that use it.
UCLASS()
class UMaterial : public UMaterialInterface
{
	DECLARE_UCLASS(UMaterial, UMaterialInterface)
public:
	UMaterial() = default;
	FString SurfaceFunction;
};
