/*
 * Defines the engine's globals and log categories and keeps the process-wide exit request: a flag
 * and the reason that came with it, held until a reset clears both.
 */
#include "EngineGlobals.h"
#include <atomic>

UEngine* GEngine = nullptr;
uint64 GFrameCounter = 0;

DEFINE_LOG_CATEGORY(LogEngine)
DEFINE_LOG_CATEGORY(LogWorld)
DEFINE_LOG_CATEGORY(LogSpawn)
DEFINE_LOG_CATEGORY(LogStreaming)
DEFINE_LOG_CATEGORY(LogLoad)
DEFINE_LOG_CATEGORY(LogGameMode)
DEFINE_LOG_CATEGORY(LogPlayerController)

namespace
{
std::atomic<bool> GExitRequested{false};
FString GExitReason;
}

void RequestEngineExit(const FString& ReasonString)
{
	// exchange returns the old value, so the first request wins and later reasons are dropped.
	if (GExitRequested.exchange(true)) return;
	GExitReason = ReasonString;
	UE_LOG(LogEngine, Log, "Engine exit requested (reason: %s)", *ReasonString);
}

bool IsEngineExitRequested() { return GExitRequested.load(); }
const FString& GetEngineExitReason() { return GExitReason; }

void ResetEngineExitRequest()
{
	GExitRequested = false;
	GExitReason.Empty();
}
