/*
 * Defines the static events that UWorld broadcasts on initialisation, begin play, teardown and
 * cleanup.
 */
#include "Engine/WorldDelegates.h"

FWorldDelegates::FWorldEvent FWorldDelegates::OnWorldBeginTearDown;
FWorldDelegates::FWorldInitializationEvent FWorldDelegates::OnPostWorldInitialization;
FWorldDelegates::FWorldCleanupEvent FWorldDelegates::OnWorldCleanup;
FWorldDelegates::FWorldInitializationEvent FWorldDelegates::OnWorldBeginPlay;
