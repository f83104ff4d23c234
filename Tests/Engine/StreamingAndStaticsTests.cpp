/*
 * Checks how streaming levels are found by name and how a change of visibility takes effect. The
 * fixture boots an engine on a main map with three streaming levels, and the tests address them by
 * their index in the world's list. Visibility requests wait for the next harness tick, after which
 * the fixture actors' event list and the trace show what happened.
 */
#include "EngineTestFixtures.h"
#include "Kismet/GameplayStatics.h"
#include <gtest/gtest.h>

namespace
{
// Two sublevels share the short name L_Sky in different folders, so a lookup has to deal with an
// ambiguous name.
class StreamingTest : public FEngineHarnessTest
{
protected:
	void SetUp() override
	{
		Maps.Add("/Game/Maps/L_Main", [](UWorld* World) {
			FTestMaps::AddStreamingLevel(World, "/Game/Maps/Sub/L_Sky.L_Sky", false);
			FTestMaps::AddStreamingLevel(World, "/Game/Maps/L_Sea.L_Sea", true);
			FTestMaps::AddStreamingLevel(World, "/Game/Other/L_Sky.L_Sky", false);
			// This empty entry should vanish at world initialisation, leaving the sublevels at
			// indices 0, 1 and 2.
			World->StreamingLevels.Add(nullptr);
		});
		Maps.Add("/Game/Maps/Sub/L_Sky", [](UWorld* World) { FTestMaps::AddActor<ATestOrderActor>(World, "Cloud"); });
		Maps.Add("/Game/Maps/L_Sea", [](UWorld* World) { FTestMaps::AddActor<ATestOrderActor>(World, "Wave"); });
		// The builder adds nothing, but without it the loader hook would not know this map.
		Maps.Add("/Game/Other/L_Sky", [](UWorld*) {});
		// Comes last, because booting opens the main map and needs the builders registered above.
		Boot("/Game/Maps/L_Main");
	}
};

TEST_F(StreamingTest, GetStreamingLevelMatchesTheEndOfThePackageName)
{
	ASSERT_EQ(World->StreamingLevels.Num(), 3) << "empty entries are dropped when the world initialises";
	const TArray<TObjectPtr<ULevelStreaming>>& Levels = World->GetStreamingLevels();
	struct FCase { const char* Name; int32 Expected; };
	const FCase Cases[] = {
		{"L_Sky", 0},               // short name: "/L_Sky", first match in list order
		{"l_sky", 0},               // without regard to case
		{"Sub/L_Sky", 0},
		{"Other/L_Sky", 2},
		{"/Game/Maps/L_Sea", 1},
		{"L_Sea", 1},
		{"Sky", -1},                // "/Sky" is no suffix of "/L_Sky"
		{"L_Se", -1},
		{"/Game/Maps/L_Sky", -1},
		{"L_Sky.L_Sky", -1},
	};
	for (const FCase& C : Cases)
	{
		// Expected is an index into the streaming list; a negative one stands for no match.
		ULevelStreaming* Found = UGameplayStatics::GetStreamingLevel(World, FName(C.Name));
		EXPECT_EQ(Found, C.Expected < 0 ? nullptr : Levels[C.Expected].Get()) << C.Name;
	}
	EXPECT_EQ(UGameplayStatics::GetStreamingLevel(World, NAME_None), nullptr);
	EXPECT_EQ(UGameplayStatics::GetStreamingLevel(nullptr, FName("L_Sky")), nullptr);
	// The transient package is a valid object that belongs to no world.
	EXPECT_EQ(UGameplayStatics::GetStreamingLevel(GetTransientPackage(), FName("L_Sky")), nullptr);
}

TEST_F(StreamingTest, SetShouldBeVisibleIsAppliedOnTheNextFrame)
{
	// The folder part singles out entry 0, since two levels end in "/L_Sky".
	ULevelStreaming* Sky = UGameplayStatics::GetStreamingLevel(World, FName("Sub/L_Sky"));
	ULevelStreaming* Sea = UGameplayStatics::GetStreamingLevel(World, FName("L_Sea"));
	ASSERT_TRUE(Sky && Sea);
	// Initial state at map load: the visible level's actors began play with the world.
	EXPECT_TRUE(Sea->IsLevelVisible());
	EXPECT_TRUE(std::find(GEngineTestEvents.begin(), GEngineTestEvents.end(), "BeginPlay:Wave") != GEngineTestEvents.end());
	EXPECT_TRUE(Sky->IsLevelLoaded());
	EXPECT_FALSE(Sky->IsLevelVisible());

	// Started after boot, so the visibility changes made while loading the map are not counted.
	FTraceCapture Trace;
	GEngineTestEvents.clear();
	Sky->SetShouldBeVisible(true);
	Sea->SetShouldBeVisible(false);
	EXPECT_FALSE(Sky->IsLevelVisible());
	EXPECT_TRUE(Sea->IsLevelVisible());
	// The setters only store the wish; actors begin or end play once a frame applies it.
	EXPECT_TRUE(GEngineTestEvents.empty());

	Harness->Tick(1);
	EXPECT_TRUE(Sky->IsLevelVisible());
	EXPECT_FALSE(Sea->IsLevelVisible());
	EXPECT_EQ(JoinEvents(GEngineTestEvents), "BeginPlay:Cloud EndPlay:Wave");
	const auto Visibility = Trace.Named("StreamingLevelVisibility");
	ASSERT_EQ(Visibility.size(), 2u);
	EXPECT_EQ(Visibility[0]["package"], "/Game/Maps/Sub/L_Sky");
	EXPECT_EQ(Visibility[0]["visible"], true);
	EXPECT_EQ(Visibility[1]["package"], "/Game/Maps/L_Sea");
	EXPECT_EQ(Visibility[1]["visible"], false);

	// The streamed actor belongs to the streaming world and ticks in it.
	AActor* Cloud = Sky->GetLoadedLevel()->Actors.Last();
	EXPECT_EQ(Cloud->GetWorld(), World);
	// Cloud may have ticked already in the frame that showed it, so the test compares the
	// difference, not the total.
	const int32 Before = static_cast<ATestOrderActor*>(Cloud)->Ticks;
	Harness->Tick(2);
	EXPECT_EQ(static_cast<ATestOrderActor*>(Cloud)->Ticks, Before + 2);
	Sky->SetShouldBeVisible(true);
	Harness->Tick(1);
	EXPECT_EQ(Trace.Named("StreamingLevelVisibility").size(), 2u) << "no change, no event";
}
}
