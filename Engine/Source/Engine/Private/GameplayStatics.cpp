#include "Kismet/GameplayStatics.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LevelStreaming.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"

IMPLEMENT_UCLASS(UGameplayStatics, "/Script/Engine", CLASS_None, nullptr)
{
	constexpr EFunctionFlags Callable = FUNC_BlueprintCallable | FUNC_Public | FUNC_Final;
	BF_FUNCTION(GetGameInstance, Callable | FUNC_BlueprintPure, "WorldContextObject");
	BF_FUNCTION(GetPlayerController, Callable | FUNC_BlueprintPure, "WorldContextObject", "PlayerIndex");
	BF_FUNCTION(GetGameMode, Callable | FUNC_BlueprintPure, "WorldContextObject");
	BF_FUNCTION(GetStreamingLevel, Callable | FUNC_BlueprintPure, "WorldContextObject", "PackageName");
	BF_FUNCTION(OpenLevel, Callable, "WorldContextObject", "LevelName", "bAbsolute", "Options");
	BF_FUNCTION(GetCurrentLevelName, Callable | FUNC_BlueprintPure, "WorldContextObject", "bRemovePrefixString");
	BF_FUNCTION(GetTimeSeconds, Callable | FUNC_BlueprintPure, "WorldContextObject");
	BF_FUNCTION(SetGamePaused, Callable, "WorldContextObject", "bPaused");
	BF_FUNCTION(IsGamePaused, Callable | FUNC_BlueprintPure, "WorldContextObject");
}

namespace
{
UWorld* WorldOf(const UObject* WorldContextObject)
{
	return GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::LogAndReturnNull) : nullptr;
}
}

UGameInstance* UGameplayStatics::GetGameInstance(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetGameInstance() : nullptr;
}

APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
	UWorld* World = WorldOf(WorldContextObject);
	if (!World || PlayerIndex < 0) return nullptr;
	const TArray<APlayerController*> Controllers = World->GetPlayerControllers();
	return PlayerIndex < Controllers.Num() ? Controllers[PlayerIndex] : nullptr;
}

AGameModeBase* UGameplayStatics::GetGameMode(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetAuthGameMode() : nullptr;
}

ULevelStreaming* UGameplayStatics::GetStreamingLevel(const UObject* WorldContextObject, FName PackageName)
{
	if (PackageName.IsNone()) return nullptr;
	UWorld* World = WorldOf(WorldContextObject);
	if (!World) return nullptr;
	FString Search = PackageName.ToString();
	if (!Search.Contains("/")) Search = "/" + Search;
	for (ULevelStreaming* Streaming : World->GetStreamingLevels())
		if (Streaming && Streaming->GetWorldAssetPackageName().EndsWith(Search, ESearchCase::IgnoreCase)) return Streaming;
	return nullptr;
}

void UGameplayStatics::OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute, FString Options)
{
	UWorld* World = WorldOf(WorldContextObject);
	if (!World) return;
	FString URL = LevelName.ToString();
	if (Options.Len() > 0) URL += FString("?") + Options;
	GEngine->SetClientTravel(World, *URL, bAbsolute);
}

FString UGameplayStatics::GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetMapName() : FString();
}

double UGameplayStatics::GetTimeSeconds(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetTimeSeconds() : 0.0;
}

double UGameplayStatics::GetWorldDeltaSeconds(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetDeltaSeconds() : 0.0;
}

bool UGameplayStatics::SetGamePaused(const UObject* WorldContextObject, bool bPaused)
{
	APlayerController* Controller = GetPlayerController(WorldContextObject, 0);
	return Controller && Controller->SetPause(bPaused);
}

bool UGameplayStatics::IsGamePaused(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World && World->IsPaused();
}
