#pragma once
#include "GameFramework/Actor.h"
#include "Math/LinearColor.h"

// The sky: a gradient from the ground through the horizon to the zenith,
// seen where rays leave the scene and lighting every surface from above.
UCLASS()
class ASkyLight : public AActor
{
	DECLARE_UCLASS(ASkyLight, AActor)
public:
	ASkyLight();
	float Intensity = 1.0f;
	FLinearColor ZenithColor = FLinearColor(0.15f, 0.3f, 0.8f, 1.0f);
	FLinearColor HorizonColor = FLinearColor(0.7f, 0.75f, 0.85f, 1.0f);
	FLinearColor GroundColor = FLinearColor(0.2f, 0.18f, 0.15f, 1.0f);
};
