#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Misc/ConfigCacheIni.h"

IMPLEMENT_UCLASS(UGameEngine, "/Script/Engine", CLASS_Config | CLASS_Transient, "Engine")
{
	BF_PROPERTY(GameInstance, CPF_Transient);
}

UClass* UGameEngine::GetConfiguredGameInstanceClass()
{
	FString Path;
	GConfig->GetString("/Script/EngineSettings.GameMapsSettings", "GameInstanceClass", Path, GEngineIni);
	Path = Path.TrimStartAndEnd().TrimQuotes();
	if (Path.IsEmpty()) return UGameInstance::StaticClass();
	UClass* Class = StaticLoadClass(UGameInstance::StaticClass(), nullptr, *Path);
	if (!Class || Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogEngine, Error, "GameInstanceClass '%s' is not a game instance class; using GameInstance", *Path);
		return UGameInstance::StaticClass();
	}
	return Class;
}

void UGameEngine::InitWithOptions(bool bCreateGameViewport)
{
	UEngine::Init();
	UClass* GameInstanceClass = GetConfiguredGameInstanceClass();
	GameInstance = NewObject<UGameInstance>(this, GameInstanceClass, FName("GameInstance"));
	UE_LOG(LogEngine, Log, "Game instance: %s", *GameInstanceClass->GetPathName());
	GameInstance->InitializeStandalone();
	if (bCreateGameViewport)
	{
		GameViewport = NewObject<UGameViewportClient>(this, UGameViewportClient::StaticClass(), FName("GameViewportClient"));
		GameViewport->Init(GameInstance.Get());
		GameInstance->GetWorldContext()->GameViewport = GameViewport.Get();
	}
	FString Error;
	if (!GameInstance->CreateInitialPlayer(Error)) UE_LOG(LogEngine, Error, "No local player: %s", *Error);
}

void UGameEngine::Start()
{
	if (GameInstance) GameInstance->StartGameInstance();
}

void UGameEngine::PreExit()
{
	UEngine::PreExit();
	if (GameInstance) GameInstance->Shutdown();
	if (GameViewport) GameViewport->RemoveAllViewportWidgets();
}
