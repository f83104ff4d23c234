#include "GameFramework/GameModeBase.h"
#include "Engine/World.h"
#include "EngineGlobals.h"
#include "GameFramework/PlayerController.h"

IMPLEMENT_UCLASS(AGameModeBase, "/Script/Engine", CLASS_Config | CLASS_NotPlaceable | CLASS_Transient, "Game")
{
	BF_PROPERTY(PlayerControllerClass, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_NoClear);
	BF_PROPERTY(OptionsString, CPF_BlueprintVisible);
	BF_FUNCTION(HasMatchStarted, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
}

AGameModeBase::AGameModeBase()
{
	PlayerControllerClass = APlayerController::StaticClass();
}

void AGameModeBase::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
	OptionsString = Options;
}

APlayerController* AGameModeBase::Login(UPlayer* NewPlayer, const FString& Options, FString& ErrorMessage)
{
	APlayerController* Controller = SpawnPlayerController(Options);
	if (!Controller)
	{
		ErrorMessage = FString::Printf("the game mode %s could not spawn a player controller", *GetName());
		return nullptr;
	}
	return Controller;
}

APlayerController* AGameModeBase::SpawnPlayerController(const FString& Options)
{
	UWorld* World = GetWorld();
	if (!World) return nullptr;
	UClass* Class = PlayerControllerClass.Get();
	if (!Class)
	{
		UE_LOG(LogGameMode, Warning, "%s has no player controller class; using PlayerController", *GetName());
		Class = APlayerController::StaticClass();
	}
	FActorSpawnParameters Params;
	Params.Instigator = GetInstigator();
	Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
	return Cast<APlayerController>(World->SpawnActor(Class, nullptr, nullptr, Params));
}

void AGameModeBase::StartPlay()
{
	bMatchStarted = true;
	if (UWorld* World = GetWorld()) World->NotifyBeginPlay();
}
