/*
 * Checks the order in which a world starts, is replaced by travel and is shut down. Each test
 * boots its own engine on a map with actors A and B, and the fixture classes log their calls to a
 * shared event list that is compared as one string, so any swapped, missing or repeated step
 * fails. Travel is requested through the gameplay statics and happens in the next tick. A weak
 * pointer to an old actor lets the second map's builder record whether the old world was collected
 * before loading.
 */
#include "EngineTestFixtures.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "LogCapture.h"
#include <gtest/gtest.h>

namespace
{
class WorldLifecycleTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GEngineTestEvents.clear();
		// Has to be on before a harness creates its world, or the subsystem events are missing
		// from the expected strings.
		GEnableTestWorldSubsystem = true;
		Maps.Add("/Game/Maps/L_Order", [](UWorld* World) {
			FTestMaps::AddActor<ATestOrderActor>(World, "A");
			FTestMaps::AddActor<ATestOrderActor>(World, "B");
		});
		// Captures this because the test sets OldActor later; the builder runs only when the map
		// is loaded.
		Maps.Add("/Game/Maps/L_Second", [this](UWorld* World) {
			// The old world must be collected before the new map loads.
			RecordEngineTestEvent(OldActor.Get(true) ? "Load:OldActorAlive" : "Load:OldActorGone");
			FTestMaps::AddActor<ATestOrderActor>(World, "C");
		});
	}
	// The flag is global, so leaving it on would add the subsystem to worlds of other tests.
	void TearDown() override { GEnableTestWorldSubsystem = false; }

	FTestMaps Maps;
	TWeakObjectPtr<AActor> OldActor;
};

// Visits all actors without stopping early, so the last match wins; returns null if there is none.
AActor* FindActor(UWorld* World, const char* Name)
{
	AActor* Found = nullptr;
	World->ForEachActor([&](AActor* A) { if (A->GetName() == Name) Found = A; });
	return Found;
}

TEST_F(WorldLifecycleTest, BeginPlayRunsSubsystemsThenGameModeThenActorsInLevelOrder)
{
	FTestProject Project("/Game/Maps/L_Order");
	FTraceCapture Trace;
	FEngineTestHarness Harness(Project.Options());
	ASSERT_TRUE(Harness.GetWorld());

	// "InitGame:L_Order:" ends in a colon because the default map is opened without options.
	EXPECT_EQ(JoinEvents(GEngineTestEvents),
	          "SubsystemInit:L_Order InitGame:L_Order: SubsystemBeginPlay GameModeBeginPlay BeginPlay:A BeginPlay:B");
	UTestWorldSubsystem* Subsystem = Harness.GetWorld()->GetSubsystem<UTestWorldSubsystem>();
	ASSERT_TRUE(Subsystem);
	EXPECT_FALSE(Subsystem->bWorldInitializedDuringInitialize);
	EXPECT_TRUE(Harness.GetWorld()->bIsWorldInitialized);

	// The trace shows the same order; the player controller begins play with the other actors.
	std::vector<std::string> BegunPlay;
	for (const auto& E : Trace.Named("ActorBeginPlay")) BegunPlay.push_back(E["name"].get<std::string>());
	// Guards the indexing below; further actors, such as the player controller, may follow the
	// first four.
	ASSERT_GE(BegunPlay.size(), 4u);
	EXPECT_EQ(Trace.Named("ActorBeginPlay")[0]["class"], "TestGameMode");
	// WorldSettings appears in the trace but not in the event list, as it is not one of the
	// logging fixture classes.
	EXPECT_EQ(BegunPlay[1], "WorldSettings");
	EXPECT_EQ(BegunPlay[2], "A");
	EXPECT_EQ(BegunPlay[3], "B");
	ASSERT_EQ(Trace.Named("LevelOpened").size(), 1u);
	EXPECT_EQ(Trace.Named("LevelOpened")[0]["map"], "L_Order");
	EXPECT_EQ(Trace.Named("WorldBeginPlay")[0]["map"], "L_Order");

	// The local player is logged in with a controller of this world.
	APlayerController* PC = UGameplayStatics::GetPlayerController(Harness.GetWorld(), 0);
	ASSERT_TRUE(PC);
	EXPECT_EQ(PC, Harness.GetGameInstance()->GetFirstLocalPlayerController());
	EXPECT_EQ(PC->GetLocalPlayer(), Harness.GetGameInstance()->GetFirstGamePlayer());
	EXPECT_TRUE(PC->HasActorBegunPlay());
	// There is one local player, so index 1 has no controller.
	EXPECT_EQ(UGameplayStatics::GetPlayerController(Harness.GetWorld(), 1), nullptr);
	EXPECT_EQ(UGameplayStatics::GetGameInstance(PC), Harness.GetGameInstance());
}

TEST_F(WorldLifecycleTest, OpenLevelTravelsOnTheNextFrameInTheEngineOrder)
{
	FTestProject Project("/Game/Maps/L_Order");
	FEngineTestHarness Harness(Project.Options());
	UWorld* OldWorld = Harness.GetWorld();
	ASSERT_TRUE(OldWorld);
	AActor* A = FindActor(OldWorld, "A");
	ASSERT_TRUE(A);
	// Held weakly, so the test itself does not keep the old actor alive through the collection.
	OldActor = A;
	UGameInstance* GameInstance = Harness.GetGameInstance();

	// Starts as true, so the later check for false also proves that the cleanup delegate ran.
	bool bInitialisedAtCleanup = true;
	const FDelegateHandle TearDown = FWorldDelegates::OnWorldBeginTearDown.AddLambda([](UWorld* W) { RecordEngineTestEvent("TearDown:" + std::string(*W->GetName())); });
	const FDelegateHandle Cleanup = FWorldDelegates::OnWorldCleanup.AddLambda([&](UWorld* W, bool, bool) {
		bInitialisedAtCleanup = W->bIsWorldInitialized;
		RecordEngineTestEvent("Cleanup");
	});
	FTraceCapture Trace;
	GEngineTestEvents.clear();

	UGameplayStatics::OpenLevel(A, FName("L_Second"), true, "speed=2");
	EXPECT_TRUE(GEngineTestEvents.empty()) << "travel must wait for the next frame";
	EXPECT_EQ(Harness.GetWorld(), OldWorld);

	Harness.Tick(1);
	// The cleanup lambda refers to bInitialisedAtCleanup, which is declared after Harness and so
	// is destroyed before it. Left registered, the lambda could run on a dead variable when the
	// harness shuts its world down.
	FWorldDelegates::OnWorldBeginTearDown.Remove(TearDown);
	FWorldDelegates::OnWorldCleanup.Remove(Cleanup);

	// The old world ends play, is cleaned up and is collected before the second map is loaded. The
	// option passed as "speed=2" arrives with a leading question mark.
	EXPECT_EQ(JoinEvents(GEngineTestEvents),
	          "TearDown:L_Order EndPlay:A EndPlay:B GameModeEndPlay SubsystemDeinit Cleanup Load:OldActorGone "
	          "SubsystemInit:L_Second InitGame:L_Second:?speed=2 SubsystemBeginPlay GameModeBeginPlay BeginPlay:C");
	EXPECT_FALSE(bInitialisedAtCleanup);
	EXPECT_FALSE(OldActor.IsValid());
	ASSERT_TRUE(Harness.GetWorld());
	EXPECT_EQ(Harness.GetWorld()->GetMapName(), "L_Second");
	// The game instance lives on and owns the new world; the player has a new controller there.
	EXPECT_EQ(Harness.GetGameInstance(), GameInstance);
	EXPECT_EQ(Harness.GetWorld()->OwningGameInstance, GameInstance);
	APlayerController* PC = GameInstance->GetFirstLocalPlayerController();
	ASSERT_TRUE(PC);
	EXPECT_EQ(PC->GetWorld(), Harness.GetWorld());
	ASSERT_EQ(Trace.Named("LevelOpened").size(), 1u);
	EXPECT_EQ(Trace.Named("LevelOpened")[0]["package"], "/Game/Maps/L_Second");
	// Opening the level and beginning play fall in the same frame, so no frame runs on a world
	// that has not begun play.
	EXPECT_EQ(Trace.Named("LevelOpened")[0]["frame"], Trace.Named("WorldBeginPlay")[0]["frame"]);
}

TEST_F(WorldLifecycleTest, TravelToAnUnknownMapIsLoggedAndKeepsTheWorld)
{
	FTestProject Project("/Game/Maps/L_Order");
	FEngineTestHarness Harness(Project.Options());
	UWorld* World = Harness.GetWorld();
	ASSERT_TRUE(World);
	GEngineTestEvents.clear();
	FLogCapture Log;
	UGameplayStatics::OpenLevel(World, FName("L_Nowhere"));
	// Issued before any tick, so this is the one pending request when the frame runs.
	UGameplayStatics::OpenLevel(World, FName("/Game/../Secret/L_Order"));
	Harness.Tick(1);
	// Repeated on its own, to show that a failed travel leaves the engine able to take and refuse
	// another request.
	UGameplayStatics::OpenLevel(World, FName("/Game/../Secret/L_Order"));
	Harness.Tick(1);
	EXPECT_EQ(Harness.GetWorld(), World);
	EXPECT_TRUE(World->HasBegunPlay());
	// No EndPlay or SubsystemDeinit was logged, so the failure came before the old world was
	// touched.
	EXPECT_TRUE(GEngineTestEvents.empty()) << JoinEvents(GEngineTestEvents);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"L_Nowhere"}), 0) << "the later request replaces the earlier one";
	EXPECT_GE(Log.Count(ELogVerbosity::Error, {"Secret/L_Order"}), 1);
}

TEST_F(WorldLifecycleTest, ShutDownEndsPlayAndDeinitialisesEverySubsystem)
{
	// Zeroed because the counters are static and every engine booted earlier in this process has
	// raised them.
	UTestEngineSubsystem::Initialized = UTestEngineSubsystem::Deinitialized = 0;
	FTestProject Project("/Game/Maps/L_Order");
	// Declared outside the block so it can be checked after the harness is gone.
	TWeakObjectPtr<UGameInstance> GameInstance;
	{
		FEngineTestHarness Harness(Project.Options());
		ASSERT_TRUE(GEngine);
		EXPECT_EQ(UTestEngineSubsystem::Initialized, 1);
		EXPECT_EQ(GEngine->GetEngineSubsystem<UTestEngineSubsystem>(), GEngine->GetEngineSubsystemBase(UTestEngineSubsystem::StaticClass()));
		EXPECT_TRUE(GEngine->GetEngineSubsystem<UTestEngineSubsystem>());
		GameInstance = Harness.GetGameInstance();
		GEngineTestEvents.clear();
		// The harness destructor still runs after this explicit shutdown; the single set of events
		// and the count of 1 below show that nothing is shut down twice.
		EXPECT_EQ(Harness.Shutdown(), 0);
	}
	EXPECT_EQ(JoinEvents(GEngineTestEvents), "EndPlay:A EndPlay:B GameModeEndPlay SubsystemDeinit");
	EXPECT_EQ(UTestEngineSubsystem::Deinitialized, 1);
	EXPECT_EQ(GEngine, nullptr);
	EXPECT_FALSE(GameInstance.IsValid());
}
}
