#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

class APlayerController;

// Someone who plays: holds the player controller of the current world.
UCLASS(Config = Engine, Transient)
class ENGINE_API UPlayer : public UObject
{
	DECLARE_UCLASS(UPlayer, UObject)
public:
	UPlayer() = default;
	TObjectPtr<APlayerController> PlayerController;
	APlayerController* GetPlayerController(const UWorld* InWorld) const;
	// Runs the command line through the engine for this player's world.
	virtual FString ConsoleCommand(const FString& Cmd, bool bWriteToLog = true);
};
