#pragma once
#include "CoreMinimal.h"
#include "GameFramework/GameModeBase.h"

// The boot level's game mode: focus, loading screen, console commands, the
// "1080" switch, then the demo level.
UCLASS()
class QUILVANE_API AquilvaneInitGameMode : public AGameModeBase
{
	DECLARE_UCLASS(AquilvaneInitGameMode, AGameModeBase)
public:
	void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override;
	void BeginPlay() override;

	bool bQuilvaneSwitch = false;
	bool bProceed = true;
};
