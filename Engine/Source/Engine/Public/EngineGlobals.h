#pragma once
#include "CoreMinimal.h"

class UEngine;

// The engine object of the running program; null before start-up and after shut-down.
extern UEngine* GEngine;
// Frames the loop has begun since start-up.
extern uint64 GFrameCounter;

// Asks the frame loop to stop after the current frame. The first reason is kept.
void RequestEngineExit(const FString& ReasonString);
bool IsEngineExitRequested();
const FString& GetEngineExitReason();
// Start-up state for the next engine in this process.
void ResetEngineExitRequest();

DECLARE_LOG_CATEGORY_EXTERN(LogEngine, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogWorld, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogSpawn, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogStreaming, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogLoad, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogGameMode, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogPlayerController, Log, All)
