#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Subsystems/WorldSubsystem.h"

class AActor;

// One per world: keeps the world's exit actor while the game instance asks for
// one, forgets it when its world tears down, and steps the easing pool every frame.
UCLASS()
class QUILVANE_API UquilvaneWorldSubsystem : public UTickableWorldSubsystem
{
	DECLARE_UCLASS(UquilvaneWorldSubsystem, UTickableWorldSubsystem)
public:
	UquilvaneWorldSubsystem() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	void OnWorldBeginPlay(UWorld& InWorld) override;
	void Tick(float DeltaTime) override;
	TStatId GetStatId() const override;
	bool IsTickableInEditor() const override { return true; }

	// Makes sure the world holds exactly one exit actor while bExitActor is on,
	// and destroys it when it is off. Spawns only into an initialised world.
	void SpawnExitActor();
	// Forgets the actors of the world that begins tearing down, if it is this one.
	void HandleWorldTearDown(UWorld* World);

private:
	TObjectPtr<AActor> DemoEscActor;
	// Never assigned by code; cleared with DemoEscActor.
	TObjectPtr<AActor> DebugActor;
	FDelegateHandle TearDownHandle;
};
