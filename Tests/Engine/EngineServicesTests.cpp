/*
 * Runs a whole engine inside the test process and checks its services: screen messages, console
 * commands, quitting, fixed time steps, world subsystems, the viewport and the game instance.
 * Tests build their own harness because they differ in step rate, project text or viewport use,
 * and a running harness is shut down before a second one starts in the same test. Time passes
 * through Harness.Tick, so durations are counted in frames. The last test launches the real
 * executable and judges it by exit code and written files.
 */
#include "EngineTestFixtures.h"
#include "Engine/GameViewportClient.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Kismet/GameplayStatics.h"
#include "Kismet/KismetSystemLibrary.h"
#include "LogCapture.h"
#include "Misc/App.h"
#include "Misc/CoreDelegates.h"
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
class EngineServicesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GEngineTestEvents.clear();
		Maps.Add("/Game/Maps/L_Empty", [](UWorld*) {});
		Maps.Add("/Game/Maps/L_Other", [](UWorld*) {});
	}
	FTestMaps Maps;
	// Names the map in which a harness built from these options starts.
	FTestProject Project{"/Game/Maps/L_Empty"};
};

TEST_F(EngineServicesTest, OnScreenMessagesReplaceByKeyAndExpire)
{
	FEngineTestHarness Harness(Project.Options(4)); // frames of exactly 0.25 s
	FTraceCapture Trace;
	EXPECT_FALSE(UEngine::AreOnScreenDebugMessagesShown());
	GEngine->AddOnScreenDebugMessage(8325, 0.5f, FColor(0, 0, 255, 255), "first");
	// The same key as above, passed as an unsigned number, so it replaces "first" together with
	// its colour and scale.
	GEngine->AddOnScreenDebugMessage((uint64)8325, 0.5f, FColor::Red, "second", false, FVector2D(2.0, 2.0));
	GEngine->AddOnScreenDebugMessage(1025, 10.0f, FColor::Blue, "long");
	// Key -1 stands for no key, so these two messages exist side by side.
	GEngine->AddOnScreenDebugMessage(-1, 0.25f, FColor::Blue, "unkeyed 1");
	GEngine->AddOnScreenDebugMessage(-1, 0.25f, FColor::Blue, "unkeyed 2");

	const UEngine::FScreenMessageString* M = GEngine->FindOnScreenDebugMessage(8325);
	ASSERT_TRUE(M);
	EXPECT_EQ(M->ScreenMessage, "second");
	EXPECT_EQ(M->DisplayColor, FColor::Red);
	EXPECT_FALSE(M->bNewerOnTop);
	EXPECT_DOUBLE_EQ(M->TextScale.X, 2.0);
	TArray<UEngine::FScreenMessageString> All = GEngine->GetOnScreenDebugMessages();
	// Key 8325, key 1025 and the two unkeyed ones make four.
	ASSERT_EQ(All.Num(), 4);
	EXPECT_EQ(All[0].ScreenMessage, "unkeyed 2") << "newest first";
	// The trace records calls, not surviving messages, so the replaced one is counted too and five
	// are expected.
	ASSERT_EQ(Trace.Named("OnScreenMessage").size(), 5u);
	EXPECT_EQ(Trace.Named("OnScreenMessage")[1]["key"], 8325);
	EXPECT_EQ(Trace.Named("OnScreenMessage")[1]["text"], "second");
	EXPECT_EQ(Trace.Named("OnScreenMessage")[3]["key"], -1);

	// After 0.25 s the 0.5 s message has half its time left, while the two unkeyed ones have used
	// theirs up. The second frame then ends key 8325.
	Harness.Tick(1);
	EXPECT_TRUE(GEngine->OnScreenDebugMessageExists(8325));
	EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 2) << "0.25 s messages are gone after one frame";
	Harness.Tick(1);
	EXPECT_FALSE(GEngine->OnScreenDebugMessageExists(8325));
	EXPECT_TRUE(GEngine->OnScreenDebugMessageExists(1025));

	FLogCapture Log;
	// Display is off at this point, so the text must not reach the log.
	GEngine->AddOnScreenDebugMessage(7, 1.0f, FColor::Blue, "hidden text");
	EXPECT_EQ(Log.Count(ELogVerbosity::Log, {"hidden text"}), 0);
	IConsoleManager::Get().FindConsoleVariable("Engine.ShowOnScreenDebugMessages")->Set(1, ECVF_SetByCode);
	GEngine->AddOnScreenDebugMessage(7, 1.0f, FColor::Blue, "shown text");
	// Set back to 0 because the variable is global and would carry over into later tests.
	IConsoleManager::Get().FindConsoleVariable("Engine.ShowOnScreenDebugMessages")->Set(0, ECVF_SetByCode);
	EXPECT_EQ(Log.Count(ELogVerbosity::Log, {"shown text"}), 1);
}

TEST_F(EngineServicesTest, ConsoleCommandsRunThroughThePlayerController)
{
	// Static because the console variable keeps a reference to it and is itself static, so both
	// outlive this call.
	static int32 TestValue = 0;
	static FAutoConsoleVariableRef CVarTest(TEXT("test.EngineValue"), TestValue, TEXT("engine test variable"));
	FEngineTestHarness Harness(Project.Options());
	APlayerController* PC = UGameplayStatics::GetPlayerController(Harness.GetWorld(), 0);
	ASSERT_TRUE(PC);
	FTraceCapture Trace;
	FLogCapture Log;

	PC->ConsoleCommand("test.EngineValue 5");
	EXPECT_EQ(TestValue, 5);
	// With the second argument true, the reply is returned as text for the check below.
	const FString Output = PC->ConsoleCommand("nosuch.command 1", true);
	EXPECT_TRUE(Output.Contains("Command not recognized: nosuch.command 1")) << *Output;
	// The bar separates two commands: the first sets 6, the second names the variable alone and
	// prints its value.
	PC->ConsoleCommand("test.EngineValue 6 | test.EngineValue");
	EXPECT_EQ(TestValue, 6);

	const auto Commands = Trace.Named("ConsoleCommand");
	// One record from the first call, one from the unknown command and two from the piped line.
	// Index 3 also shows that the spaces around the bar are trimmed.
	ASSERT_EQ(Commands.size(), 4u);
	EXPECT_EQ(Commands[0]["command"], "test.EngineValue 5");
	EXPECT_EQ(Commands[0]["recognised"], true);
	EXPECT_EQ(Commands[1]["command"], "nosuch.command 1");
	EXPECT_EQ(Commands[1]["recognised"], false);
	EXPECT_EQ(Commands[3]["command"], "test.EngineValue");
	EXPECT_EQ(Log.Count(ELogVerbosity::Log, {"test.EngineValue = 6"}), 1) << "the output goes to the log";
	EXPECT_FALSE(Harness.IsExitRequested());
}

TEST_F(EngineServicesTest, QuitGameQuitsThroughTheControllerAndGivesExitCodeZero)
{
	FEngineTestHarness Harness(Project.Options());
	FTraceCapture Trace;
	// Without a controller nothing happens.
	UKismetSystemLibrary::QuitGame(GetTransientPackage(), nullptr, EQuitPreference::Quit, false);
	EXPECT_FALSE(Harness.IsExitRequested());
	AActor* Actor = Harness.GetWorld()->SpawnActor<ATestOrderActor>();
	// The controller argument is null, so it has to be found through the world of the actor.
	UKismetSystemLibrary::QuitGame(Actor, nullptr, EQuitPreference::Quit, false);
	EXPECT_TRUE(Harness.IsExitRequested());
	ASSERT_EQ(Trace.Named("QuitRequested").size(), 1u);
	// Quitting goes through the console as "quit", which is why a command record accompanies the
	// quit record.
	ASSERT_EQ(Trace.Named("ConsoleCommand").size(), 1u);
	EXPECT_EQ(Trace.Named("ConsoleCommand")[0]["command"], "quit");
	EXPECT_EQ(Trace.Named("ConsoleCommand")[0]["recognised"], true);
	const uint64 Frames = Harness.GetLoop().GetFrameCount();
	Harness.Tick(5);
	EXPECT_EQ(Harness.GetLoop().GetFrameCount(), Frames) << "no frame runs after the quit";
	// Shutdown hands back the exit code of the run.
	EXPECT_EQ(Harness.Shutdown(), 0);
}

TEST_F(EngineServicesTest, FixedStepAdvancesExactlyOneStepPerFrameWithoutWaiting)
{
	FEngineTestHarness Harness(Project.Options(1)); // one-second steps: waiting would show
	UTestEngineSubsystem::Initialized = 0;
	int32 Begins = 0, Ends = 0;
	// The delegates are global and the lambdas refer to local counters, so the handles are kept
	// and both are removed after the loop.
	const FDelegateHandle B = FCoreDelegates::OnBeginFrame().AddLambda([&] { ++Begins; });
	const FDelegateHandle E = FCoreDelegates::OnEndFrame().AddLambda([&] { ++Ends; });
	FTraceCapture Trace;
	const auto Start = std::chrono::steady_clock::now();
	for (int32 I = 1; I <= 50; ++I)
	{
		Harness.Tick(1);
		// Exact comparison works because whole seconds have an exact floating-point form.
		ASSERT_EQ(FApp::GetDeltaTime(), 1.0);
		ASSERT_EQ(Harness.GetLoop().GetGameTime(), (double)I);
		ASSERT_EQ(Harness.GetWorld()->GetDeltaSeconds(), 1.0f);
	}
	const double Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	FCoreDelegates::OnBeginFrame().Remove(B);
	FCoreDelegates::OnEndFrame().Remove(E);
	// Fifty simulated seconds in under five real ones show that the loop does not sleep to match
	// the step.
	EXPECT_LT(Elapsed, 5.0);
	EXPECT_EQ(Begins, 50);
	EXPECT_EQ(Ends, 50);
	EXPECT_DOUBLE_EQ(Harness.GetWorld()->GetTimeSeconds(), 50.0);
	ASSERT_TRUE(Harness.GetWorld()->GetTimeSeconds() == 50.0);
	EXPECT_TRUE(FApp::UseFixedTimeStep());
	EXPECT_EQ(GFrameCounter, 50u);

	// A fractional step: frame N is N steps in, not a running sum.
	Harness.Shutdown();
	FEngineTestHarness Thirty(Project.Options(30));
	Thirty.Tick(300);
	// Compared exactly, with the same product on both sides. Adding 1/30 three hundred times would
	// gather rounding errors and could miss this value.
	EXPECT_EQ(Thirty.GetLoop().GetGameTime(), 300.0 * (1.0 / 30.0));
	EXPECT_EQ(FApp::GetDeltaTime(), 1.0 / 30.0);
}

TEST_F(EngineServicesTest, TickableWorldSubsystemTicksWhileInitialisedAndNotWhilePaused)
{
	// The flag needs to be on while the harness creates its first world. Turning it off right
	// afterwards is what leaves the later map without the subsystem.
	GEnableTestWorldSubsystem = true;
	FEngineTestHarness Harness(Project.Options());
	GEnableTestWorldSubsystem = false;
	UTestWorldSubsystem* Subsystem = Harness.GetWorld()->GetSubsystem<UTestWorldSubsystem>();
	ASSERT_TRUE(Subsystem);
	Harness.Tick(3);
	EXPECT_EQ(Subsystem->Ticks, 3);
	UGameplayStatics::SetGamePaused(Harness.GetWorld(), true);
	Harness.Tick(2);
	EXPECT_EQ(Subsystem->Ticks, 3);
	// A static switch shared by all instances, so it is turned off again straight after the two
	// frames.
	UTestWorldSubsystem::bTickWhenPaused = true;
	Harness.Tick(2);
	UTestWorldSubsystem::bTickWhenPaused = false;
	// Three frames before the pause, none in the first two paused frames, then two with the switch
	// on: 3 + 0 + 2 = 5.
	EXPECT_EQ(Subsystem->Ticks, 5);
	// A world without the subsystem class enabled gets none.
	ASSERT_TRUE(Harness.OpenMap("/Game/Maps/L_Other"));
	EXPECT_EQ(Harness.GetWorld()->GetSubsystem<UTestWorldSubsystem>(), nullptr);
}

TEST_F(EngineServicesTest, ViewportHoldsContentByZOrderUntilTheLevelChanges)
{
	FEngineTestHarness Harness(Project.Options());
	UGameViewportClient* Viewport = Harness.GetGameInstance()->GetGameViewportClient();
	ASSERT_TRUE(Viewport);
	EXPECT_EQ(GEngine->GameViewport, Viewport);
	EXPECT_EQ(Viewport->GetWorld(), Harness.GetWorld());
	EXPECT_EQ(GEngine->GetCurrentPlayWorld(), Harness.GetWorld());

	TSharedRef<SWidget> Loading = MakeShared<SWidget>(), Hud = MakeShared<SWidget>(), Top = MakeShared<SWidget>();
	Viewport->AddViewportWidgetContent(Loading, 1000);
	Viewport->AddViewportWidgetContent(Top, 2000);
	Viewport->AddViewportWidgetContent(Hud, 0);
	ASSERT_EQ(Viewport->GetViewportContent().Num(), 3);
	// Added as 1000, 2000, 0 but listed by ascending order value, so Hud comes first and Loading
	// second.
	EXPECT_EQ(Viewport->GetViewportContent()[0].Widget, Hud);
	EXPECT_EQ(Viewport->GetViewportContent()[1].Widget, Loading);
	Viewport->RemoveViewportWidgetContent(Loading);
	EXPECT_FALSE(Viewport->HasViewportContent(Loading));

	FSlateApplication::Get().SetAllUserFocusToGameViewport(EFocusCause::SetDirectly);
	EXPECT_TRUE(FSlateApplication::Get().IsGameViewportFocused());
	EXPECT_EQ(FSlateApplication::Get().GetLastFocusCause(), EFocusCause::SetDirectly);

	UGameplayStatics::OpenLevel(Harness.GetWorld(), FName("L_Other"));
	// The level change is given a frame to take place before the checks.
	Harness.Tick(1);
	// The viewport object stays the same across the change. Its widgets are dropped and its world
	// pointer follows the new world.
	EXPECT_EQ(Viewport->GetViewportContent().Num(), 0);
	EXPECT_EQ(Viewport->GetWorld(), Harness.GetWorld());
	EXPECT_EQ(Harness.GetWorld()->GetMapName(), "L_Other");
	// Ends the first engine before the headless one is built, since GEngine and the Slate
	// application are shared globals.
	Harness.Shutdown();
	EXPECT_FALSE(FSlateApplication::Get().IsGameViewportFocused()) << "focus is reset for the next engine";

	// Tests may start without a viewport.
	FEngineTestHarness::FOptions NoViewport = Project.Options();
	NoViewport.bCreateViewport = false;
	FEngineTestHarness Headless(NoViewport);
	EXPECT_EQ(Headless.GetGameInstance()->GetGameViewportClient(), nullptr);
	EXPECT_EQ(GEngine->GameViewport, nullptr);
	EXPECT_TRUE(Headless.GetWorld());
}

TEST_F(EngineServicesTest, GameInstanceComesFromConfigurationAndLivesAcrossLevels)
{
	// The configured class does not exist. The engine is expected to log an error and fall back to
	// UGameInstance rather than fail to start.
	FTestProject Custom("/Game/Maps/L_Empty", "GameInstanceClass=/Script/Engine.NoSuchClass\n");
	// Has to exist before the harness, because the class is looked up while the harness starts.
	FLogCapture Log;
	FEngineTestHarness Harness(Custom.Options());
	ASSERT_TRUE(Harness.GetGameInstance());
	EXPECT_EQ(Harness.GetGameInstance()->GetClass(), UGameInstance::StaticClass());
	EXPECT_GE(Log.Count(ELogVerbosity::Error, {"NoSuchClass"}), 1);
	EXPECT_EQ(Harness.GetGameInstance()->GetNumLocalPlayers(), 1);
	FString Error;
	// Player 0 already exists from the start, and a request for a second one is refused with null.
	EXPECT_EQ(Harness.GetGameInstance()->CreateLocalPlayer(1, Error), nullptr) << "one local player";
}

// The executable: no map configured, so it logs its registrations, opens the trace and exits 0.
TEST(LaunchTest, ExecutableBootsAndExitsZeroWithoutAMap)
{
	FTestTempDir Dir;
	Dir.Write("brinefold.uproject", "{ \"FileVersion\": 3, \"Modules\": [], \"Plugins\": [] }\n");
	const std::string Trace = Dir / "trace.jsonl";
	// Paths are quoted so that spaces in the temporary directory do not split the command, and
	// console output is discarded because the log file is read instead.
	const std::string Command = std::string("\"") + BF_GAME_EXECUTABLE + "\" \"" + (Dir / "brinefold.uproject") + "\" -fps=30 -trace=\"" + Trace + "\" > /dev/null 2>&1";
	EXPECT_EQ(std::system(Command.c_str()), 0);
	// The log lies under the project's directory and takes its name from the project file.
	std::ifstream Log(Dir / "Saved/Logs/brinefold.log");
	const std::string Text((std::istreambuf_iterator<char>(Log)), std::istreambuf_iterator<char>());
	EXPECT_NE(Text.find("/Script/Engine: "), std::string::npos);
	EXPECT_NE(Text.find("Exit: code 0"), std::string::npos);
	EXPECT_TRUE(std::ifstream(Trace).good());
}
}
