#pragma once
#include "GameFramework/Actor.h"

class UCameraComponent;

// An actor whose root is a camera.
UCLASS()
class ENGINE_API ACameraActor : public AActor
{
	DECLARE_UCLASS(ACameraActor, AActor)
public:
	ACameraActor();
	UCameraComponent* GetCameraComponent() const { return CameraComponent.Get(); }

private:
	TObjectPtr<UCameraComponent> CameraComponent;
};
