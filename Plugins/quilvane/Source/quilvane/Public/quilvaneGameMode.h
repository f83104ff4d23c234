#pragma once
#include "CoreMinimal.h"
#include "GameFramework/GameModeBase.h"

// A game mode for the demo level, with no behaviour of its own.
UCLASS()
class QUILVANE_API AquilvaneGameMode : public AGameModeBase
{
	DECLARE_UCLASS(AquilvaneGameMode, AGameModeBase)
};
