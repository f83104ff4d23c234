#include "Engine/GameInstance.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Misc/ConfigCacheIni.h"

IMPLEMENT_UCLASS(UGameInstance, "/Script/Engine", CLASS_Config | CLASS_Transient, "Game")
{
	BF_PROPERTY(LocalPlayers, CPF_Transient);
	BF_FUNCTION(GetFirstLocalPlayerController, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final, "World");
}

void UGameInstance::InitializeStandalone()
{
	UEngine* Engine = GetEngine();
	check(Engine);
	WorldContext = &Engine->CreateNewWorldContext(EWorldType::Game);
	WorldContext->OwningGameInstance = this;
	Init();
}

void UGameInstance::Init()
{
	SubsystemCollection.Initialize(this);
}

void UGameInstance::Shutdown()
{
	for (int32 I = LocalPlayers.Num() - 1; I >= 0; --I) RemoveLocalPlayer(LocalPlayers[I].Get());
	SubsystemCollection.Deinitialize();
}

void UGameInstance::StartGameInstance()
{
	FString DefaultMap;
	GConfig->GetString("/Script/EngineSettings.GameMapsSettings", "GameDefaultMap", DefaultMap, GEngineIni);
	DefaultMap = DefaultMap.TrimStartAndEnd().TrimQuotes();
	if (DefaultMap.IsEmpty())
		UE_LOG(LogEngine, Log, "No GameDefaultMap is configured; no map is opened");
	else if (WorldContext && GetEngine())
	{
		FString Error;
		if (!GetEngine()->LoadMap(*WorldContext, DefaultMap, Error))
			UE_LOG(LogEngine, Error, "The default map '%s' could not be opened: %s", *DefaultMap, *Error);
	}
	OnStart();
}

UWorld* UGameInstance::GetWorld() const { return WorldContext ? WorldContext->World() : nullptr; }

UEngine* UGameInstance::GetEngine() const
{
	if (UEngine* Outer = GetTypedOuter<UEngine>()) return Outer;
	return GEngine;
}

UGameViewportClient* UGameInstance::GetGameViewportClient() const { return WorldContext ? WorldContext->GameViewport : nullptr; }

ULocalPlayer* UGameInstance::CreateInitialPlayer(FString& OutError) { return CreateLocalPlayer(0, OutError); }

ULocalPlayer* UGameInstance::CreateLocalPlayer(int32 ControllerId, FString& OutError)
{
	// The show has one viewer: one local player at most.
	if (!LocalPlayers.IsEmpty())
	{
		OutError = "a local player exists already";
		return nullptr;
	}
	ULocalPlayer* Player = NewObject<ULocalPlayer>(this, ULocalPlayer::StaticClass(), FName("LocalPlayer"));
	LocalPlayers.Add(Player);
	Player->PlayerAdded(GetGameViewportClient(), ControllerId);
	return Player;
}

bool UGameInstance::RemoveLocalPlayer(ULocalPlayer* ExistingPlayer)
{
	if (!ExistingPlayer || LocalPlayers.Remove(ExistingPlayer) == 0) return false;
	ExistingPlayer->PlayerRemoved();
	return true;
}

APlayerController* UGameInstance::GetFirstLocalPlayerController(const UWorld* World) const
{
	for (ULocalPlayer* Player : LocalPlayers)
		if (Player)
			if (APlayerController* Controller = Player->GetPlayerController(World)) return Controller;
	return nullptr;
}

void UGameInstance::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	SubsystemCollection.AddReferencedObjects(Collector);
}
