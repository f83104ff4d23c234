#pragma once
#include "GameFramework/Actor.h"

class AController;

// An actor that a controller can possess. The show has none; spawn
// parameters and actors carry one as their instigator.
UCLASS()
class ENGINE_API APawn : public AActor
{
	DECLARE_UCLASS(APawn, AActor)
public:
	APawn() = default;
};
