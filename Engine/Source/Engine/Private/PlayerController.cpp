/*
 * Connects a player to the game world: it holds the link to the player, the view target and the
 * stack of input components, and passes console commands and pause requests on. The world lists
 * the controller from PostInitializeComponents until Destroyed. SetPlayer writes the link on both
 * sides and makes sure an input component exists.
 */
#include "GameFramework/PlayerController.h"
#include "Components/InputComponent.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"

// Controllers are made by the game mode, never placed in a map.
IMPLEMENT_UCLASS(APlayerController, "/Script/Engine", CLASS_Config | CLASS_NotPlaceable, "Game")
{
	BF_PROPERTY(Player, CPF_Transient);
	BF_PROPERTY(ViewTarget, CPF_Transient);
	BF_FUNCTION(ConsoleCommand, FUNC_BlueprintCallable | FUNC_Public, "Command", "bWriteToLog");
	BF_FUNCTION(SetPause, FUNC_BlueprintCallable | FUNC_Public, "bPause");
	BF_FUNCTION(IsPaused, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
	BF_FUNCTION(SetViewTarget, FUNC_BlueprintCallable | FUNC_Public, "NewViewTarget");
}

void APlayerController::SetViewTarget(AActor* NewViewTarget) { ViewTarget = NewViewTarget; }

// Falls back to the controller itself when no valid target is set, so the result is not null. The
// const_cast is needed because the method is const but returns a mutable actor.
AActor* APlayerController::GetViewTarget() const
{
	AActor* Target = ViewTarget.Get();
	return IsValid(Target) ? Target : const_cast<APlayerController*>(this);
}

APlayerController::APlayerController()
{
	PrimaryActorTick.bCanEverTick = true;
	// Keeps the controller ticking while the world is paused.
	PrimaryActorTick.bTickEvenWhenPaused = true;
}

void APlayerController::SetPlayer(UPlayer* InPlayer)
{
	Player = InPlayer;
	if (InPlayer) InPlayer->PlayerController = this;
	InitInputSystem();
}

ULocalPlayer* APlayerController::GetLocalPlayer() const { return Cast<ULocalPlayer>(Player.Get()); }

FString APlayerController::ConsoleCommand(const FString& Command, bool bWriteToLog)
{
	// Without a player the command is not run and the result is empty.
	return Player ? Player->ConsoleCommand(Command, bWriteToLog) : FString();
}

void APlayerController::InitInputSystem()
{
	if (!InputComponent) CreateInputComponent(nullptr);
}

// Removing the component first means it is in the stack at most once; pushing it again moves it to
// the end.
void APlayerController::PushInputComponent(UInputComponent* Input)
{
	if (!Input) return;
	PopInputComponent(Input);
	CurrentInputStack.Add(Input);
}

bool APlayerController::PopInputComponent(UInputComponent* Input)
{
	if (!Input) return false;
	return CurrentInputStack.Remove(TWeakObjectPtr<UInputComponent>(Input)) > 0;
}

bool APlayerController::IsInputComponentInStack(const UInputComponent* Input) const
{
	for (const TWeakObjectPtr<UInputComponent>& Entry : CurrentInputStack)
		if (Input && Entry.Get() == Input) return true;
	return false;
}

// The result tells whether there was a world to pause, not whether the pause state changed.
bool APlayerController::SetPause(bool bPause)
{
	UWorld* World = GetWorld();
	if (!World) return false;
	World->SetPaused(bPause);
	return true;
}

bool APlayerController::IsPaused() const
{
	const UWorld* World = GetWorld();
	return World && World->IsPaused();
}

void APlayerController::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	if (UWorld* World = GetWorld()) World->AddController(this);
}

void APlayerController::Destroyed()
{
	if (UWorld* World = GetWorld()) World->RemoveController(this);
	// The player may already have another controller, so its link is cleared only if it still
	// points here.
	if (Player && Player->PlayerController == this) Player->PlayerController = nullptr;
	Super::Destroyed();
}

void APlayerController::BeginPlay() { Super::BeginPlay(); }

void APlayerController::EndPlay(EEndPlayReason::Type EndPlayReason)
{
	CurrentInputStack.Empty();
	Super::EndPlay(EndPlayReason);
}
