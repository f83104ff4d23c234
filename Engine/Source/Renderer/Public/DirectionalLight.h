#pragma once
#include "GameFramework/Actor.h"
#include "Math/LinearColor.h"

// Light from far away along the actor's forward vector.
UCLASS()
class ADirectionalLight : public AActor
{
	DECLARE_UCLASS(ADirectionalLight, AActor)
public:
	ADirectionalLight();
	float Intensity = 3.0f;
	FLinearColor LightColor = FLinearColor(1.0f, 0.95f, 0.9f, 1.0f);
};
