/*
 * Quits the game on an Enhanced Input action. BeginPlay hands the component made in the
 * constructor to SetupEscInput, which adds the game instance's mapping context for player 0, binds
 * the action to QuitDemo and enables input on this actor.
 */
#include "demoEscActor.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "Kismet/KismetSystemLibrary.h"
#include "quilvaneGameInstance.h"

IMPLEMENT_UCLASS(AdemoEscActor, "/Script/quilvane", CLASS_None, nullptr) {}

AdemoEscActor::AdemoEscActor()
{
	PrimaryActorTick.bCanEverTick = true;
	InputComponent = CreateDefaultSubobject<UEnhancedInputComponent>(TEXT("Input Component"));
}

void AdemoEscActor::BeginPlay()
{
	Super::BeginPlay();
	SetupEscInput(InputComponent);
}

void AdemoEscActor::SetupEscInput(UInputComponent* PlayerInputComponent)
{
	APlayerController* Controller = UGameplayStatics::GetPlayerController(this, 0);
	if (!Controller) return;
	ULocalPlayer* LocalPlayer = Controller->GetLocalPlayer();
	UEnhancedInputLocalPlayerSubsystem* Input = LocalPlayer ? LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	UquilvaneGameInstance* GameInstance = GetDemoGameInstance();
	if (Input && GameInstance)
	{
		if (GameInstance->KeyMappingContext)
		{
			FModifyContextOptions Options;
			// A key already held when the context is added is ignored until it is let go, so it
			// cannot quit the demo at once.
			Options.bIgnoreAllPressedKeysUntilRelease = true;
			Options.bForceImmediately = false;
			Options.bNotifyUserSettings = false;
			Input->AddMappingContext(GameInstance->KeyMappingContext, 0, Options);
		}
		if (UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(PlayerInputComponent); Enhanced && GameInstance->EscAction)
			Enhanced->BindAction(GameInstance->EscAction, ETriggerEvent::Started, this, &AdemoEscActor::QuitDemo);
	}
	// Runs even when no mapping or action was set up. It puts this actor's input component on the
	// controller's input stack, without which the binding would receive nothing.
	EnableInput(Controller);
}

void AdemoEscActor::QuitDemo()
{
	UKismetSystemLibrary::QuitGame(this, UGameplayStatics::GetPlayerController(this, 0), EQuitPreference::Quit, false);
}
