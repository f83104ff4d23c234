#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

class UWorld;

// Process-wide world events, on the game thread.
struct ENGINE_API FWorldDelegates
{
	DECLARE_TS_MULTICAST_DELEGATE_OneParam(FWorldEvent, UWorld*);
	DECLARE_MULTICAST_DELEGATE_OneParam(FWorldInitializationEvent, UWorld*);
	DECLARE_MULTICAST_DELEGATE_ThreeParams(FWorldCleanupEvent, UWorld*, bool /*bSessionEnded*/, bool /*bCleanupResources*/);

	// A world starts tearing down (travel or shut-down), before any actor ends play.
	static FWorldEvent OnWorldBeginTearDown;
	// After the world's initialisation has finished.
	static FWorldInitializationEvent OnPostWorldInitialization;
	// After the world's subsystems were deinitialised.
	static FWorldCleanupEvent OnWorldCleanup;
	// The world's begin-play has run.
	static FWorldInitializationEvent OnWorldBeginPlay;
};
