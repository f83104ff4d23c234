#pragma once
#include "Components/SceneComponent.h"

// A point of view: location and rotation of the component, a horizontal
// field of view and an aspect ratio.
UCLASS()
class ENGINE_API UCameraComponent : public USceneComponent
{
	DECLARE_UCLASS(UCameraComponent, USceneComponent)
public:
	UCameraComponent() = default;
	// Degrees, horizontal.
	float FieldOfView = 90.0f;
	float AspectRatio = 16.0f / 9.0f;
	bool bConstrainAspectRatio = false;
	void SetFieldOfView(float InFieldOfView) { FieldOfView = InFieldOfView; }
	void SetAspectRatio(float InAspectRatio) { AspectRatio = InAspectRatio; }
};
