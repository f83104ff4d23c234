#pragma once
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/LevelStreaming.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/WorldSettings.h"
#include "EngineTestHarness.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "TestTempDir.h"
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// What the fixture classes did, in order ("BeginPlay:A", "SubsystemInit", ...).
extern std::vector<std::string> GEngineTestEvents;
void RecordEngineTestEvent(const std::string& Event);
// Test classes that would otherwise appear in every world of the program.
extern bool GEnableTestWorldSubsystem;

UCLASS()
class ATestOrderActor : public AActor
{
	DECLARE_UCLASS(ATestOrderActor, AActor)
public:
	ATestOrderActor();
	int32 Ticks = 0;
	float LastDelta = 0.0f;
	int32 Value = 0;
	void Tick(float DeltaSeconds) override;

protected:
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type Reason) override;
};

// Begins play without the base work, as a boot game mode does.
UCLASS()
class ATestNoSuperActor : public AActor
{
	DECLARE_UCLASS(ATestNoSuperActor, AActor)
public:
	ATestNoSuperActor();

protected:
	void BeginPlay() override;
};

UCLASS()
class ATestGameMode : public AGameModeBase
{
	DECLARE_UCLASS(ATestGameMode, AGameModeBase)
public:
	ATestGameMode() = default;
	void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override;

protected:
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type Reason) override;
};

UCLASS()
class UTestWorldSubsystem : public UTickableWorldSubsystem
{
	DECLARE_UCLASS(UTestWorldSubsystem, UTickableWorldSubsystem)
public:
	UTestWorldSubsystem() = default;
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	void OnWorldBeginPlay(UWorld& InWorld) override;
	void Tick(float DeltaTime) override;
	TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UTestWorldSubsystem, STATGROUP_Tickables); }
	bool IsTickableWhenPaused() const override { return bTickWhenPaused; }

	static bool bTickWhenPaused;
	bool bWorldInitializedDuringInitialize = true;
	int32 Ticks = 0;
};

UCLASS()
class UTestEngineSubsystem : public UEngineSubsystem
{
	DECLARE_UCLASS(UTestEngineSubsystem, UEngineSubsystem)
public:
	UTestEngineSubsystem() = default;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	static int32 Initialized;
	static int32 Deinitialized;
};

// Maps made in code: the asset loader and the short-name resolver of the
// engine answer for the maps added here while it lives.
class FTestMaps
{
public:
	using FBuilder = std::function<void(UWorld* World)>;
	FTestMaps();
	~FTestMaps();
	// Package path such as "/Game/Maps/L_A".
	void Add(const std::string& PackageName, FBuilder Builder);
	std::vector<std::string> Loads;

	// Helpers for builders.
	template <typename T> static T* AddActor(UWorld* World, const char* Name)
	{
		T* Actor = NewObject<T>(World->PersistentLevel.Get(), T::StaticClass(), FName(Name));
		World->PersistentLevel->AddLoadedActor(Actor);
		return Actor;
	}
	static ULevelStreaming* AddStreamingLevel(UWorld* World, const char* WorldAssetPath, bool bInitiallyVisible);

private:
	std::map<std::string, FBuilder> Builders;
	std::function<UObject*(const FString&)> PreviousLoader;
	std::function<bool(FString&)> PreviousResolver;
};

// A project folder in a temp directory with a DefaultEngine.ini.
struct FTestProject
{
	FTestTempDir Dir;
	explicit FTestProject(const std::string& DefaultMap, const std::string& ExtraEngineIni = "");
	FEngineTestHarness::FOptions Options(int32 Fps = 30) const;
};

// Collects trace events while it lives.
class FTraceCapture
{
public:
	FTraceCapture();
	~FTraceCapture();
	std::vector<nlohmann::json> Events;
	std::vector<nlohmann::json> Named(const std::string& Name) const;

private:
	int32 Handle;
};

std::string JoinEvents(const std::vector<std::string>& Events);

// A running engine whose default map is one of the maps added before Boot.
class FEngineHarnessTest : public ::testing::Test
{
protected:
	void Boot(const std::string& DefaultMap)
	{
		GEngineTestEvents.clear();
		Project = std::make_unique<FTestProject>(DefaultMap);
		Harness = std::make_unique<FEngineTestHarness>(Project->Options());
		World = Harness->GetWorld();
		ASSERT_TRUE(World);
	}
	FTestMaps Maps;
	std::unique_ptr<FTestProject> Project;
	std::unique_ptr<FEngineTestHarness> Harness;
	UWorld* World = nullptr;
};
