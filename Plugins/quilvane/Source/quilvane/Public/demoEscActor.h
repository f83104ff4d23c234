#pragma once
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

class UInputComponent;

// Ends the show on the escape action: adds the game instance's mapping context
// to player 0's enhanced input, binds the escape action's Started event to
// QuitDemo and enables its input for player 0.
UCLASS(Config = Engine)
class QUILVANE_API AdemoEscActor : public AActor
{
	DECLARE_UCLASS(AdemoEscActor, AActor)
public:
	AdemoEscActor();

	// Called once by BeginPlay with the actor's input component.
	void SetupEscInput(UInputComponent* PlayerInputComponent);
	// Quits through player 0's "quit" command.
	void QuitDemo();

protected:
	void BeginPlay() override;
};
