/*
 * Starts a small engine world for each test and checks two things from outside: the lines a debug
 * actor puts on screen under the keys 1337 to 1339, and what happens to a loading widget when the
 * level changes. The clock tests set up the game instance where they need one, spawn the actor,
 * tick it and read the messages back through Message(). The travel tests write the widget as
 * content, show it, travel and compare the viewport and the recorded trace with the expected
 * outcome. One further test pins the reflected flags and properties of the classes involved.
 */
#include "DemoWorldFixture.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "LevelSequence.h"
#include "LevelSequencePlayer.h"
#include "LoadingWidget.h"
#include "Quartz/QuartzClockHandle.h"
#include "demoConsoleFXWidget.h"
#include "demoDebugActor.h"
#include "demoEscActor.h"
#include "quilvaneGameInstance.h"
#include "quilvaneWorldSubsystem.h"

namespace
{
FString Message(uint64 Key)
{
	const UEngine::FScreenMessageString* M = GEngine->FindOnScreenDebugMessage(Key);
	return M ? M->ScreenMessage : FString("<none>");
}

class FDebugClock : public FDemoWorldTest
{
protected:
	AdemoDebugActor* SpawnDebugActor()
	{
		AdemoDebugActor* A = World()->SpawnActor<AdemoDebugActor>();
		EXPECT_NE(A, nullptr);
		return A;
	}
};

class FDebugClockWithoutFramework : public FDebugClock
{
protected:
	void SetUp() override
	{
		FBoot B;
		B.bFrameworkGameInstance = false;
		Boot(B);
	}
};

TEST_F(FDebugClockWithoutFramework, ShowsTheStartValuesInBlueForFifteenSeconds)
{
	AdemoDebugActor* A = SpawnDebugActor();
	EXPECT_TRUE(A->PrimaryActorTick.bCanEverTick);
	Harness->Tick(1);
	EXPECT_EQ(Message(1337), FString(""));
	// The start values -2 and -1 tell a missing framework game instance apart from one that has no
	// clock, which shows zeros in the next test.
	EXPECT_EQ(Message(1338), FString("Bar: -2, Beat: -2, Fraction: 0.000000"));
	EXPECT_EQ(Message(1339), FString("Time: -1 min, -1 sec"));
	const UEngine::FScreenMessageString* M = GEngine->FindOnScreenDebugMessage(1338);
	ASSERT_NE(M, nullptr);
	EXPECT_EQ(M->DisplayColor, FColor(0, 0, 255, 255));
	EXPECT_FLOAT_EQ(M->TimeToDisplay, 15.0f);
	EXPECT_TRUE(M->bNewerOnTop);
	EXPECT_EQ(M->TextScale, FVector2D(1.0, 1.0));
}

TEST_F(FDebugClock, WithoutClockOrPlayerEverythingIsZero)
{
	SpawnDebugActor();
	Harness->Tick(1);
	EXPECT_EQ(Message(1337), FString("No quilvane sequence"));
	EXPECT_EQ(Message(1338), FString("Bar: 0, Beat: 0, Fraction: 0.000000"));
	EXPECT_EQ(Message(1339), FString("Time: 0 min, 0 sec"));
}

class FDebugClockAtTenFps : public FDebugClock
{
protected:
	void SetUp() override
	{
		FBoot B;
		// A frame lasts 0.1 seconds, so the 125 seconds of clock time take about 1250 frames; at
		// the default 30 they would take about 3750.
		B.Fps = 10;
		Boot(B);
	}
};

TEST_F(FDebugClockAtTenFps, TheMusicPositionAddsTheStartBarAndTheTimeSplitsIntoMinutes)
{
	UquilvaneGameInstance* GI = GameInstance();
	// The shown bar is the clock's own bar plus this offset, so clock bar 3 reads as 11.
	GI->startMusicBar = 8;
	GI->InitMusic(FOnQuartzCommandEventBP());
	UQuartzClockHandle* Clock = GI->GetClockHandle();
	ASSERT_NE(Clock, nullptr);
	Clock->StartClock(GI, Clock);
	AdemoDebugActor* A = SpawnDebugActor();

	// 120 beats per minute in four: bar 3 is the fifth and sixth second.
	ASSERT_TRUE(Harness->TickUntil([&] { return Clock->GetCurrentTimestamp(GI).Bars == 3; }, 200));
	// With no time passing, this tick rewrites the messages from the clock as it stands, so the
	// text and the timestamp read next describe the same moment.
	A->Tick(0.0f);
	FQuartzTransportTimeStamp T = Clock->GetCurrentTimestamp(GI);
	EXPECT_EQ(Message(1338), FString::Printf("Bar: 11, Beat: %d, Fraction: %f", T.Beat, (double)T.BeatFraction));

	ASSERT_TRUE(Harness->TickUntil([&] { return Clock->GetCurrentTimestamp(GI).Seconds >= 125.0f; }, 1500));
	A->Tick(0.0f);
	T = Clock->GetCurrentTimestamp(GI);
	// Keeps the whole second at 125, which is 2 * 60 + 5; a later stamp would not fit the fixed
	// text below.
	ASSERT_LT(T.Seconds, 126.0f);
	EXPECT_EQ(Message(1339), FString("Time: 2 min, 5 sec"));
	EXPECT_EQ(Message(1338), FString::Printf("Bar: %d, Beat: %d, Fraction: %f", T.Bars + 8, T.Beat, (double)T.BeatFraction));
}

// The frame shown for a player at a rate, with the drop-frame variable on or off.
struct FRateCase
{
	const char* Name;
	int32 Numerator;
	int32 Denominator;
	bool bDropVariable;
};
void PrintTo(const FRateCase& C, std::ostream* Os) { *Os << C.Name; }

class FDebugClockFrames : public FDebugClock, public ::testing::WithParamInterface<FRateCase>
{
protected:
	void TearDown() override
	{
		// The console manager is shared by the whole process, so a case that set the variable to
		// false must not pass that on to later tests.
		DropVariable()->Set(true);
		FDebugClock::TearDown();
	}
	static IConsoleVariable* DropVariable()
	{
		return IConsoleManager::Get().FindConsoleVariable(TEXT("timecode.UseDropFormatTimecodeByDefaultWhenSupported"));
	}
};

TEST_P(FDebugClockFrames, TheSequenceLineShowsNameCameraFrameAndPlayState)
{
	const FRateCase& Case = GetParam();
	ASSERT_NE(DropVariable(), nullptr);
	DropVariable()->Set(Case.bDropVariable);
	ULevelSequence* Sequence = NewObject<ULevelSequence>(GetTransientPackage(), ULevelSequence::StaticClass(), FName("LS_Clock"));
	Sequence->DisplayRate = FFrameRate(Case.Numerator, Case.Denominator);
	Sequence->PlaybackEnd = 1000000;
	UquilvaneGameInstance* GI = GameInstance();
	GI->TriggerLevelSequence(Sequence, false, false);
	ULevelSequencePlayer* Player = GI->GetSequencePlayer();
	ASSERT_NE(Player, nullptr);
	// Past the first minutes, where drop-frame counting skips labels.
	Player->Update(200.2f);
	// At 30000/1001 frames per second 200.2 seconds are 6000 frames, at 60000/1001 they are 12000
	// and at 30 they are 6006. Drop-frame labels at the first rate skip two numbers at each of
	// three minute marks by frame 6000, so a count taken straight from the label would read 6 too
	// high.
	const int32 Frame = Player->GetCurrentTime().Time.GetFrame().Value;
	ASSERT_GT(Frame, 5000);
	AdemoDebugActor* A = SpawnDebugActor();

	// Only the actor is ticked from here on, so until Stop() the player stays where it was and
	// Frame remains the expected number.
	A->Tick(0.0f);
	EXPECT_EQ(Message(1337), FString::Printf("Seq: LS_Clock Cam: No cam Frame: %d Play", Frame));
	Player->Pause();
	A->Tick(0.0f);
	EXPECT_EQ(Message(1337), FString::Printf("Seq: LS_Clock Cam: No cam Frame: %d Pause", Frame));
	Player->Stop();
	A->Tick(0.0f);
	// Stopping can move the playhead, so the expected frame is read again; the text then ends
	// without a play state.
	EXPECT_EQ(Message(1337), FString::Printf("Seq: LS_Clock Cam: No cam Frame: %d", Player->GetCurrentTime().Time.GetFrame().Value));
}

INSTANTIATE_TEST_SUITE_P(Rates, FDebugClockFrames,
                         ::testing::Values(FRateCase{"Ntsc30DropOn", 30000, 1001, true}, FRateCase{"Ntsc30DropOff", 30000, 1001, false},
                                           FRateCase{"Ntsc60DropOn", 60000, 1001, true}, FRateCase{"Whole30", 30, 1, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using FLoadingWidget = FDemoWorldTest;

TEST_F(FLoadingWidget, ClassRecordsOfTheExitActorDebugActorSubsystemAndWidgets)
{
	for (UClass* C : {ULoadingWidget::StaticClass(), UdemoConsoleFXWidget::StaticClass()})
	{
		EXPECT_TRUE(C->HasAllClassFlags(CLASS_EditInlineNew | CLASS_DefaultToInstanced)) << *C->GetName();
		EXPECT_FALSE(C->HasAnyClassFlags(CLASS_Abstract | CLASS_Config)) << *C->GetName();
	}
	EXPECT_EQ(ULoadingWidget::StaticClass()->GetPathName(), FString("/Script/quilvane.LoadingWidget"));
	EXPECT_EQ(UdemoConsoleFXWidget::StaticClass()->GetPathName(), FString("/Script/quilvane.demoConsoleFXWidget"));
	FProperty* Keep = ULoadingWidget::StaticClass()->FindPropertyByName("bKeepAliveInLevelChange");
	ASSERT_NE(Keep, nullptr);
	// The mask lets all three bits through, so expecting only two of them also proves that
	// BlueprintReadOnly is clear and Blueprints may write the switch.
	EXPECT_EQ(Keep->GetPropertyFlags() & (CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly), CPF_Edit | CPF_BlueprintVisible);
	EXPECT_TRUE(GetDefault<ULoadingWidget>()->bKeepAliveInLevelChange);

	for (UClass* C : {AdemoEscActor::StaticClass(), AdemoDebugActor::StaticClass()})
	{
		EXPECT_TRUE(C->HasAnyClassFlags(CLASS_Config)) << *C->GetName();
		EXPECT_EQ(C->GetConfigName(), FName("Engine")) << *C->GetName();
		EXPECT_TRUE(C->GetOwnProperties().IsEmpty()) << *C->GetName();
	}
	UClass* S = UquilvaneWorldSubsystem::StaticClass();
	EXPECT_EQ(S->GetSuperClass(), UTickableWorldSubsystem::StaticClass());
	EXPECT_FALSE(S->HasAnyClassFlags(CLASS_Config | CLASS_Abstract));
	TArray<FString> Names;
	for (FProperty* P : S->GetOwnProperties())
	{
		Names.Add(P->GetName());
		EXPECT_FALSE(P->HasAnyPropertyFlags(CPF_Edit | CPF_BlueprintVisible)) << *P->GetName();
	}
	// Array equality also pins the number and order of the properties, so adding or reordering one
	// fails here.
	EXPECT_EQ(Names, (TArray<FString>{"DemoEscActor", "DebugActor"}));
}

// The loading screen shown before a travel, with its switch as content or the
// game left it at the moment of the level change.
struct FKeepCase
{
	const char* Name;
	const char* ContentDefaults;
	int32 SwitchBeforeTravel; // -1: left as it is
	bool bSurvives;
};
void PrintTo(const FKeepCase& C, std::ostream* Os) { *Os << C.Name; }

class FLoadingWidgetTravel : public FDemoWorldTest, public ::testing::WithParamInterface<FKeepCase>
{
};

TEST_P(FLoadingWidgetTravel, TheSwitchDecidesWhetherTheScreenOutlivesTheTravel)
{
	const FKeepCase& Case = GetParam();
	Project.Write("Content/UI/WBP_Loading.json", std::string(R"({"Class": "Class", "Parent": "/Script/quilvane.LoadingWidget", "Defaults": )") +
	                                                 Case.ContentDefaults + R"(, "Events": {"Construct": [], "Destruct": []}})");
	UClass* WidgetClass = StaticLoadClass(ULoadingWidget::StaticClass(), nullptr, "/Game/UI/WBP_Loading.WBP_Loading_C");
	ASSERT_NE(WidgetClass, nullptr);
	UquilvaneGameInstance* GI = GameInstance();
	GI->LoadingScreenWidget = WidgetClass;
	GI->ShowLoadingScreen();
	ULoadingWidget* Widget = Cast<ULoadingWidget>(GI->LoadingScreenWidgetInstance.Get());
	ASSERT_NE(Widget, nullptr);
	ASSERT_TRUE(Widget->IsInViewport());
	// Written on the live instance after it was shown, so it overrides the content default: with
	// false in content and 1 here the widget must survive.
	if (Case.SwitchBeforeTravel >= 0) Widget->bKeepAliveInLevelChange = Case.SwitchBeforeTravel != 0;

	Travel("L_B");
	ASSERT_EQ(World()->GetMapName(), FString("L_B"));
	int32 Destructs = 0;
	for (const nlohmann::json& J : TraceNamed("ContentEvent"))
		Destructs += J["name"] == "Destruct" && J["object"] == std::string(*Widget->GetName());
	EXPECT_EQ(Widget->IsInViewport(), Case.bSurvives);
	// A bare check for removal would miss a repeated teardown; the count demands exactly one
	// Destruct for a removed widget and none for a kept one.
	EXPECT_EQ(Destructs, Case.bSurvives ? 0 : 1);
	UGameViewportClient* Viewport = GI->GetGameViewportClient();
	EXPECT_EQ(Viewport->GetViewportContent().Num(), Case.bSurvives ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Switch, FLoadingWidgetTravel,
                         ::testing::Values(FKeepCase{"OnByDefault", "{}", -1, true}, FKeepCase{"OffInContent", R"({"bKeepAliveInLevelChange": false})", -1, false},
                                           FKeepCase{"TurnedOffBeforeTheTravel", "{}", 0, false},
                                           FKeepCase{"TurnedOnBeforeTheTravel", R"({"bKeepAliveInLevelChange": false})", 1, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });
}
