#pragma once
#include "GameFramework/Actor.h"
#include "ShapeComponent.h"

// An actor that is one shape of the scene pass.
UCLASS()
class AShapeActor : public AActor
{
	DECLARE_UCLASS(AShapeActor, AActor)
public:
	AShapeActor();
	UShapeComponent* GetShapeComponent() const { return ShapeComponent.Get(); }

	TObjectPtr<UShapeComponent> ShapeComponent;
};
