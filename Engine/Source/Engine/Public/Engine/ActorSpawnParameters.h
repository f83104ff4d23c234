#pragma once
#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "UObject/ObjectMacros.h"

class AActor;
class APawn;
class ULevel;

// How SpawnActor makes an actor.
struct FActorSpawnParameters
{
	// The object name; none for a generated one.
	FName Name;
	ESpawnActorNameMode NameMode = ESpawnActorNameMode::Required_Fatal;
	// An actor of the same class whose property values the new actor takes.
	AActor* Template = nullptr;
	AActor* Owner = nullptr;
	APawn* Instigator = nullptr;
	// The level to spawn into; the persistent level when none.
	ULevel* OverrideLevel = nullptr;
	ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
	// Spawn even where a check would refuse (the layer refuses only for errors of the call itself).
	bool bNoFail = false;
	// The construction script and begin-play wait for FinishSpawning.
	bool bDeferConstruction = false;
	EObjectFlags ObjectFlags = RF_Transactional;
};
