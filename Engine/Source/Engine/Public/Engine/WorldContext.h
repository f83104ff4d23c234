#pragma once
#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"

class UWorld;
class UGameInstance;
class UGameViewportClient;

// One world the engine runs, with who owns it and the travel it waits for.
struct FWorldContext
{
	EWorldType::Type WorldType = EWorldType::None;
	FName ContextHandle;
	UGameInstance* OwningGameInstance = nullptr;
	UGameViewportClient* GameViewport = nullptr;
	int32 PIEInstance = INDEX_NONE;

	// The map and options of the last successful travel ("L_Demo", "?a=1").
	FString LastMapName;
	FString LastOptions;
	// A travel request taken up at the start of the next frame.
	FString TravelURL;
	bool bTravelPending = false;

	UWorld* World() const { return ThisCurrentWorld; }
	void SetCurrentWorld(UWorld* World);

private:
	friend class UEngine;
	UWorld* ThisCurrentWorld = nullptr;
};
