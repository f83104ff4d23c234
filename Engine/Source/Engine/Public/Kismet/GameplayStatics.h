#pragma once
#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"

class APlayerController;
class AGameModeBase;
class UGameInstance;
class ULevelStreaming;
class UWorld;

// Script-facing helpers for the game: the game instance, players, levels and travel.
UCLASS()
class ENGINE_API UGameplayStatics : public UBlueprintFunctionLibrary
{
	DECLARE_UCLASS(UGameplayStatics, UBlueprintFunctionLibrary)
public:
	UGameplayStatics() = default;

	static UGameInstance* GetGameInstance(const UObject* WorldContextObject);
	// The PlayerIndex-th player controller of the world, in spawn order.
	static APlayerController* GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex);
	static AGameModeBase* GetGameMode(const UObject* WorldContextObject);
	// The first streaming level whose world-asset package name ends with
	// PackageName, without regard to case; a short name (no '/') is matched
	// as "/" + name. None for NAME_None, without a world, or with no match.
	static ULevelStreaming* GetStreamingLevel(const UObject* WorldContextObject, FName PackageName);
	// Travel to LevelName at the start of the next frame. Options are added
	// after a '?'; relative travel keeps the current options as well.
	static void OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute = true, FString Options = FString(TEXT("")));
	static FString GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString = true);
	static double GetTimeSeconds(const UObject* WorldContextObject);
	static double GetWorldDeltaSeconds(const UObject* WorldContextObject);
	static bool SetGamePaused(const UObject* WorldContextObject, bool bPaused);
	static bool IsGamePaused(const UObject* WorldContextObject);
};
