#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

class AActor;
class UWorld;
class AWorldSettings;

// A level: its actors, in order. The persistent level of a world is its
// outer's; a streamed level belongs to its own world asset but is shown in
// the world that streams it (OwningWorld).
UCLASS()
class ENGINE_API ULevel : public UObject
{
	DECLARE_UCLASS(ULevel, UObject)
public:
	ULevel() = default;

	TArray<TObjectPtr<AActor>> Actors;
	TObjectPtr<UWorld> OwningWorld;
	TObjectPtr<AWorldSettings> WorldSettings;
	// Shown in its owning world: its actors tick and have begun play.
	bool bIsVisible = false;

	UWorld* GetWorld() const override;
	AWorldSettings* GetWorldSettings() const { return WorldSettings.Get(); }
	// Adds an actor made outside SpawnActor (a loader or a test), once.
	void AddLoadedActor(AActor* Actor);
	bool IsPersistentLevel() const;
};
