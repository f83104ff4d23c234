#pragma once
#include "CoreMinimal.h"
#include "GameFramework/PlayerController.h"

// Runs the configured console commands again when it begins play.
UCLASS()
class QUILVANE_API AquilvanePlayerController : public APlayerController
{
	DECLARE_UCLASS(AquilvanePlayerController, APlayerController)
public:
	void BeginPlay() override;
	// Executes the settings' console command list through the first local player controller.
	static void RunAllConsoleCommands();
};
