#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"
#include "Subsystems/SubsystemCollection.h"
#include "Subsystems/GameInstanceSubsystem.h"

class APlayerController;
class UGameEngine;
class UEngine;
class UGameViewportClient;
class ULocalPlayer;
class UWorld;
struct FWorldContext;

// The running game: made once at engine start from the configured class,
// initialised with Init, alive for the whole process across level changes.
UCLASS(Config = Game, Transient)
class ENGINE_API UGameInstance : public UObject
{
	DECLARE_UCLASS(UGameInstance, UObject)
public:
	UGameInstance() = default;

	// Makes the game world context; then Init.
	void InitializeStandalone();
	virtual void Init();
	virtual void Shutdown();
	// Opens the default map (GameDefaultMap); then OnStart.
	virtual void StartGameInstance();
	virtual void OnStart() {}

	UWorld* GetWorld() const override;
	UEngine* GetEngine() const;
	FWorldContext* GetWorldContext() const { return WorldContext; }
	UGameViewportClient* GetGameViewportClient() const;

	ULocalPlayer* CreateInitialPlayer(FString& OutError);
	ULocalPlayer* CreateLocalPlayer(int32 ControllerId, FString& OutError);
	bool RemoveLocalPlayer(ULocalPlayer* ExistingPlayer);
	const TArray<TObjectPtr<ULocalPlayer>>& GetLocalPlayers() const { return LocalPlayers; }
	int32 GetNumLocalPlayers() const { return LocalPlayers.Num(); }
	ULocalPlayer* GetFirstGamePlayer() const { return LocalPlayers.IsEmpty() ? nullptr : LocalPlayers[0].Get(); }
	// The controller of the first local player that has one (in World, when given).
	APlayerController* GetFirstLocalPlayerController(const UWorld* World = nullptr) const;

	void AddReferencedObjects(FReferenceCollector& Collector) override;

	template <typename T> T* GetSubsystem() const { return SubsystemCollection.GetSubsystem<T>(); }
	USubsystem* GetSubsystemBase(UClass* Class) const { return SubsystemCollection.GetSubsystemBase(Class); }

private:
	FWorldContext* WorldContext = nullptr;
	TArray<TObjectPtr<ULocalPlayer>> LocalPlayers;
	FSubsystemCollection<UGameInstanceSubsystem> SubsystemCollection;
};
