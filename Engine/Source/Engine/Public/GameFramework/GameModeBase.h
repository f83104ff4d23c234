#pragma once
#include "GameFramework/Actor.h"
#include "Templates/SubclassOf.h"

class APlayerController;
class UPlayer;

// The rules of a level: made by the world when the map opens, initialised
// with the map's name and options, logs the local player in by spawning its
// player controller, and starts play.
UCLASS(Config = Game, NotPlaceable, Transient)
class ENGINE_API AGameModeBase : public AActor
{
	DECLARE_UCLASS(AGameModeBase, AActor)
public:
	AGameModeBase();

	TSubclassOf<APlayerController> PlayerControllerClass;
	// The options of the map's URL ("?a=1?b").
	FString OptionsString;

	virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
	// Spawns the player's controller and hands the player to it. Null, with
	// the reason, when that fails.
	virtual APlayerController* Login(UPlayer* NewPlayer, const FString& Options, FString& ErrorMessage);
	virtual void PostLogin(APlayerController* NewPlayer) {}
	virtual APlayerController* SpawnPlayerController(const FString& Options);
	// Begin-play of the world: this game mode, then every other actor.
	virtual void StartPlay();
	bool HasMatchStarted() const { return bMatchStarted; }

private:
	bool bMatchStarted = false;
};
