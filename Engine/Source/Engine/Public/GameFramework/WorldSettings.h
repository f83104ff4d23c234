#pragma once
#include "GameFramework/Actor.h"
#include "Templates/SubclassOf.h"

class AGameModeBase;

// Settings of a map, held by its persistent level.
UCLASS(Config = Game, NotPlaceable)
class ENGINE_API AWorldSettings : public AActor
{
	DECLARE_UCLASS(AWorldSettings, AActor)
public:
	AWorldSettings() = default;
	// The game mode of this map; the project's default when none.
	TSubclassOf<AGameModeBase> DefaultGameMode;
	float TimeDilation = 1.0f;
};
