#pragma once
#include "GameFramework/Actor.h"

class UPlayer;
class ULocalPlayer;
class UInputComponent;

// The local player's presence in the world: runs console commands for the
// player and keeps the stack of input components that receive input.
UCLASS(Config = Game, NotPlaceable)
class ENGINE_API APlayerController : public AActor
{
	DECLARE_UCLASS(APlayerController, AActor)
public:
	APlayerController();

	TObjectPtr<UPlayer> Player;

	void SetPlayer(UPlayer* InPlayer);
	ULocalPlayer* GetLocalPlayer() const;
	bool IsLocalController() const { return Player != nullptr; }
	bool IsLocalPlayerController() const { return IsLocalController(); }

	// Runs a console command for this player: the engine's commands, then the
	// console manager. Returns the command's output text. Commands separated
	// by '|' run in turn.
	virtual FString ConsoleCommand(const FString& Command, bool bWriteToLog = true);

	// Input: the player controller's own component plus the pushed ones, the
	// last pushed on top.
	virtual void InitInputSystem();
	void PushInputComponent(UInputComponent* Input);
	bool PopInputComponent(UInputComponent* Input);
	bool IsInputComponentInStack(const UInputComponent* Input) const;
	const TArray<TWeakObjectPtr<UInputComponent>>& GetInputStack() const { return CurrentInputStack; }

	// The actor the player's view is taken from: the one set, else the controller itself.
	virtual void SetViewTarget(AActor* NewViewTarget);
	AActor* GetViewTarget() const;
	TObjectPtr<AActor> ViewTarget;

	virtual bool SetPause(bool bPause);
	bool IsPaused() const;

	void PostInitializeComponents() override;
	void Destroyed() override;

protected:
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type EndPlayReason) override;

private:
	TArray<TWeakObjectPtr<UInputComponent>> CurrentInputStack;
};
