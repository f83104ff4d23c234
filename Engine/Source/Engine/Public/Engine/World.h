#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"
#include "UObject/BaseStructures.h"
#include "Engine/EngineTypes.h"
#include "Engine/ActorSpawnParameters.h"
#include "Engine/WorldDelegates.h"
#include "Subsystems/SubsystemCollection.h"
#include "Subsystems/WorldSubsystem.h"

class AActor;
class AGameModeBase;
class APlayerController;
class AWorldSettings;
class UGameInstance;
class ULevel;
class ULevelStreaming;
class UPlayer;

// A world: the persistent level, its streaming levels, the actors in play,
// the game mode, world subsystems and the world's clock.
UCLASS()
class ENGINE_API UWorld : public UObject
{
	DECLARE_UCLASS(UWorld, UObject)
public:
	UWorld() = default;

	// A world with a persistent level and world settings, in InWorldPackage (a
	// new transient package when none). bSkipInitWorld leaves it as a loaded
	// map is: not yet initialised.
	static UWorld* CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName = NAME_None,
	                           UPackage* InWorldPackage = nullptr, bool bAddToRoot = true, bool bSkipInitWorld = false);

	TObjectPtr<ULevel> PersistentLevel;
	TArray<TObjectPtr<ULevelStreaming>> StreamingLevels;
	TObjectPtr<UGameInstance> OwningGameInstance;
	TObjectPtr<AGameModeBase> AuthorityGameMode;
	EWorldType::Type WorldType = EWorldType::None;
	// Set when InitWorld has finished, cleared by CleanupWorld.
	bool bIsWorldInitialized = false;
	bool bIsTearingDown = false;

	// Lifecycle, driven by the engine.
	void InitWorld();
	// Spawns the game mode of the world settings (else the project's default).
	bool SetGameMode(const FString& Options);
	// Game mode InitGame, then the actors' component initialisation.
	void InitializeActorsForPlay(const FString& MapName, const FString& Options);
	// Logs the player in through the game mode and hands it its controller.
	APlayerController* SpawnPlayActor(UPlayer* NewPlayer, const FString& Options, FString& OutError);
	// World subsystems' begin-play hook, then the game mode's StartPlay.
	void BeginPlay();
	// From the game mode's StartPlay: the world is in play; begin-play for the
	// game mode, then every actor of the visible levels in level order.
	void NotifyBeginPlay();
	void BeginTearingDown();
	// Every actor that began play ends it, streaming levels first.
	void EndPlay(EEndPlayReason::Type Reason);
	// Subsystems' Deinitialize, clean-up event; the world is no longer initialised.
	void CleanupWorld(bool bSessionEnded = true, bool bCleanupResources = true);
	// Flags the world's package and everything in it as garbage.
	void MarkWorldAsGarbage();
	void Tick(ELevelTick TickType, float DeltaSeconds);

	bool HasBegunPlay() const { return bBegunPlay; }
	bool IsGameWorld() const { return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview; }
	bool IsPaused() const { return bPaused; }
	void SetPaused(bool bInPaused) { bPaused = bInPaused; }
	double GetTimeSeconds() const { return TimeSeconds; }
	double GetRealTimeSeconds() const { return RealTimeSeconds; }
	float GetDeltaSeconds() const { return DeltaTimeSeconds; }
	// The map's short name ("L_Demo").
	FString GetMapName() const;
	AWorldSettings* GetWorldSettings() const;
	AGameModeBase* GetAuthGameMode() const { return AuthorityGameMode.Get(); }
	template <typename T> T* GetAuthGameMode() const { return Cast<T>(reinterpret_cast<UObject*>(GetAuthGameMode())); }
	UGameInstance* GetGameInstance() const { return OwningGameInstance.Get(); }
	const TArray<TObjectPtr<ULevelStreaming>>& GetStreamingLevels() const { return StreamingLevels; }
	void AddStreamingLevel(ULevelStreaming* StreamingLevel);
	// The persistent level, then the visible streamed levels.
	const TArray<ULevel*>& GetLevels() const { return Levels; }
	ULevel* GetCurrentLevel() const { return PersistentLevel.Get(); }
	UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

	// Player controllers in the order they were spawned.
	APlayerController* GetFirstPlayerController() const;
	TArray<APlayerController*> GetPlayerControllers() const;
	void AddController(APlayerController* Controller);
	void RemoveController(APlayerController* Controller);

	template <typename T> T* GetSubsystem() const { return SubsystemCollection.GetSubsystem<T>(); }
	USubsystem* GetSubsystemBase(UClass* Class) const { return SubsystemCollection.GetSubsystemBase(Class); }
	const FSubsystemCollectionBase& GetSubsystemCollection() const { return SubsystemCollection; }

	AActor* SpawnActor(UClass* Class, const FVector* Location = nullptr, const FRotator* Rotation = nullptr,
	                   const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
	template <typename T> T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return CastSpawned<T>(SpawnActor(T::StaticClass(), nullptr, nullptr, SpawnParameters));
	}
	template <typename T> T* SpawnActor(const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return CastSpawned<T>(SpawnActor(T::StaticClass(), &Location, &Rotation, SpawnParameters));
	}
	template <typename T> T* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return CastSpawned<T>(SpawnActor(Class, nullptr, nullptr, SpawnParameters));
	}
	template <typename T> T* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return CastSpawned<T>(SpawnActor(Class, &Location, &Rotation, SpawnParameters));
	}
	// Ends the actor's play, takes it out of its level and flags it as garbage.
	bool DestroyActor(AActor* Actor, bool bNetForce = false, bool bShouldModifyLevel = true);
	// Visits every actor of the world's levels (persistent first), skipping destroyed ones.
	void ForEachActor(const std::function<void(AActor*)>& Fn) const;

	// Applies streaming requests: loads and shows or hides levels.
	void UpdateLevelStreaming();

	void AddReferencedObjects(FReferenceCollector& Collector) override;

private:
	friend class ULevelStreaming;
	template <typename T, typename TActor> static T* CastSpawned(TActor* Actor) { return Cast<T>(Actor); }
	void AddVisibleLevel(ULevel* Level);
	void RemoveVisibleLevel(ULevel* Level);
	void TickActors(float DeltaSeconds, bool bPaused);

	FSubsystemCollection<UWorldSubsystem> SubsystemCollection;
	TArray<ULevel*> Levels;
	TArray<TWeakObjectPtr<APlayerController>> PlayerControllers;
	double TimeSeconds = 0.0;
	double RealTimeSeconds = 0.0;
	float DeltaTimeSeconds = 0.0f;
	bool bBegunPlay = false;
	bool bPaused = false;
};
