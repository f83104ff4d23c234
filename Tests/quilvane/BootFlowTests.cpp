/*
 * Boots the engine for each run and checks which maps open, which console commands run and in what
 * order, up to the travel from the boot map to the demo level. A test fills an FBootRun and hands
 * it to Boot, which writes the project, sets the settings, starts the harness, copies the boot
 * game mode's state and ticks a few frames. A listener collects the engine's trace events
 * meanwhile, and Story, Opened and Commands turn them into strings to compare. Settings object,
 * console objects and probe notes are shared by the whole process, so SetUp and TearDown save,
 * register and restore them around each test. The last two tests need no engine and check only
 * class records and defaults.
 */
#include "AssetRegistry/IAssetRegistry.h"
#include "Blueprint/UserWidget.h"
#include "ContentPackages.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "EngineTestHarness.h"
#include "EngineTrace.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "LogCapture.h"
#include "Misc/PackageName.h"
#include "TestTempDir.h"
#include "UObject/Property.h"
#include "quilvaneBpFunctionLibrary.h"
#include "quilvaneGameInstance.h"
#include "quilvaneGameMode.h"
#include "quilvaneInitGameMode.h"
#include "quilvanePlayerController.h"
#include "quilvaneSettings.h"
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Content events of the test classes call this, so a test sees which ran.
UCLASS()
class UBootTestProbe : public UBlueprintFunctionLibrary
{
	DECLARE_UCLASS(UBootTestProbe, UBlueprintFunctionLibrary)
public:
	UBootTestProbe() = default;
	static void Note(const FString& What) { Notes.push_back(std::string(*What)); }
	// Static because content calls Note on the class, without an instance. It outlives a test, so
	// SetUp and Boot both clear it.
	static std::vector<std::string> Notes;
};

std::vector<std::string> UBootTestProbe::Notes;

// Content names this class by its script path, "/Script/quilvaneTests.BootTestProbe", as the
// "Target" of a call.
IMPLEMENT_UCLASS(UBootTestProbe, "/Script/quilvaneTests", CLASS_None, nullptr)
{
	// The parameter name given here is the key that the content's "Args" must use.
	BF_FUNCTION(Note, FUNC_Public | FUNC_Final | FUNC_BlueprintCallable, "What");
}

namespace
{
// The part before the dot is the package, matching a JSON file that WriteContent creates; the
// class itself carries the suffix _C. Renaming one means renaming the other.
const char* const QuilvaneGameInstanceClass = "/Game/Blueprints/BP_BootTestGameInstance.BP_BootTestGameInstance_C";
const char* const PlainGameInstanceClass = "/Script/Engine.GameInstance";
const char* const BootGameMode = "/Script/quilvane.quilvaneInitGameMode";
const char* const ContentBootGameMode = "/Game/Blueprints/BP_BootTestInitMode.BP_BootTestInitMode_C";
// Only the class name, without its path, because that is how the trace reports a widget's class.
const char* const LoadingWidgetClass = "WBP_BootTestLoading_C";

// Builds a map with one level whose world settings name the game mode. For L_Other the level path
// becomes "/Game/Maps/L_Other.L_Other:PersistentLevel" and its actor is that path plus
// ".WorldSettings". Both arguments go into the JSON unescaped, so they must be plain names and
// paths.
std::string MapJson(const std::string& Name, const std::string& GameMode)
{
	const std::string Level = "/Game/Maps/" + Name + "." + Name + ":PersistentLevel";
	return R"({"Class": "/Script/Engine.World", "Properties": {"PersistentLevel": ")" + Level + R"("},
  "Objects": [
    {"Name": "PersistentLevel", "Class": "/Script/Engine.Level", "Properties": {"Actors": [")" + Level + R"(.WorldSettings"]}},
    {"Name": "WorldSettings", "Class": "/Script/Engine.WorldSettings", "Outer": "PersistentLevel",
     "Properties": {"DefaultGameMode": ")" + GameMode + R"("}}]})";
}

// Content classes keep their path for the whole process, so every test writes the same ones.
void WriteContent(const FTestTempDir& Project)
{
	const std::string DemoMode = "/Game/Blueprints/BP_BootTestDemoMode.BP_BootTestDemoMode_C";
	// Only a placeholder: Boot overwrites this file afterwards with a map that uses the run's game
	// mode.
	Project.Write("Content/Maps/L_Boot.json", "");
	Project.Write("Content/Maps/L_DemoScene.json", MapJson("L_DemoScene", DemoMode));
	Project.Write("Content/Maps/L_Other.json", MapJson("L_Other", DemoMode));
	Project.Write("Content/Blueprints/BP_BootTestDemoMode.json", R"({"Class": "Class", "Parent": "/Script/quilvane.quilvaneGameMode",
  "Defaults": {"PlayerControllerClass": "/Script/quilvane.quilvanePlayerController"},
  "Events": {"ReceiveBeginPlay": [{"Call": "Note", "Target": "/Script/quilvaneTests.BootTestProbe", "Args": {"What": "DemoMode"}}]}})");
	// This event serves as a tripwire: if the boot game mode ran its content begin-play,
	// "InitMode" would show up in the notes.
	Project.Write("Content/Blueprints/BP_BootTestInitMode.json", R"({"Class": "Class", "Parent": "/Script/quilvane.quilvaneInitGameMode",
  "Events": {"ReceiveBeginPlay": [{"Call": "Note", "Target": "/Script/quilvaneTests.BootTestProbe", "Args": {"What": "InitMode"}}]}})");
	Project.Write("Content/Blueprints/BP_BootTestGameInstance.json", R"({"Class": "Class", "Parent": "/Script/quilvane.quilvaneGameInstance",
  "Defaults": {"LoadingScreenWidget": "/Game/UI/WBP_BootTestLoading.WBP_BootTestLoading_C"}})");
	Project.Write("Content/UI/WBP_BootTestLoading.json", R"({"Class": "Class", "Parent": "/Script/UMG.UserWidget",
  "Defaults": {"Elements": [{"Type": "TextBlock", "Name": "Title", "Text": "Loading"}, {"Type": "ProgressBar", "Name": "Bar"}]}})");
}

// The inputs of one Boot, with defaults for an ordinary run that shows the loading screen, runs
// two commands and travels. Both commands set the same variable, so its final value tells which
// one ran last.
struct FBootRun
{
	FString CommandLine;
	// Differs from L_DemoScene, the level the command-line switch opens, so the opened map shows
	// which of the two decided.
	FName DemoLevel = FName("L_Other");
	bool bUseLoadingScreen = true;
	bool bAlwaysRunConsoleCommands = true;
	// Unset: the settings' own list.
	std::optional<TArray<FString>> Commands = TArray<FString>{"bftest.BootValue 1", "bftest.BootValue 2"};
	std::string GameInstanceClass = QuilvaneGameInstanceClass;
	std::string GameMode = BootGameMode;
	bool bViewport = true;
	// When left empty, no DefaultGame.ini is written.
	std::string GameIni;
};

// Boots the engine on a temp project whose default map L_Boot uses the boot
// game mode, with the settings' default object set for the run, and keeps the
// trace. L_DemoScene and L_Other use a demo game mode with the framework's
// player controller.
class BootFlowTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		UquilvaneSettings* S = GetMutableDefault<UquilvaneSettings>();
		// Taken before any run changes the settings. TearDown puts these values back, and Boot
		// falls back on the saved command list when a run gives none.
		Saved = {S->DemoLevel, S->bUseLoadingScreen, S->bAlwaysRunConsoleCommands, S->ConsoleCommandList};
		// The listener holds a pointer to this fixture, so TearDown must remove it before the
		// fixture is destroyed.
		TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Trace.push_back(J); });
		IConsoleManager& Console = IConsoleManager::Get();
		BootValue = Console.RegisterConsoleVariable(TEXT("bftest.BootValue"), 0, TEXT("Set by the boot flow tests."));
		// Destroys the local player's controller; the destroyed actor still reaches
		// the player, so only asking the game instance again shows it is gone.
		DropPlayer = Console.RegisterConsoleCommand(TEXT("bftest.DropPlayer"), TEXT("Destroys the first local player's controller."),
			FConsoleCommandDelegate::CreateLambda([] {
				// Looks the engine up when the command runs, since none exists yet when it is
				// registered.
				if (UGameEngine* Engine = Cast<UGameEngine>(GEngine))
					if (APlayerController* PC = Engine->GetGameInstance()->GetFirstLocalPlayerController()) PC->Destroy();
			}));
		UBootTestProbe::Notes.clear();
	}

	void TearDown() override
	{
		// The engine goes first, so that it can no longer run a command or send a trace event once
		// the console objects and the listener are gone.
		Stop();
		IConsoleManager::Get().UnregisterConsoleObject(BootValue, false);
		IConsoleManager::Get().UnregisterConsoleObject(DropPlayer, false);
		// The default command list sets the frame cap to 60, and the variable outlives the engine.
		// Zero removes the cap for the tests that follow.
		if (IConsoleVariable* MaxFps = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"))) MaxFps->Set(0.0f, ECVF_SetByConsole);
		FEngineTrace::RemoveListener(TraceHandle);
		UquilvaneSettings* S = GetMutableDefault<UquilvaneSettings>();
		// A later test reads the same object and expects the class's own defaults, so a run's
		// values must not stay in it.
		S->DemoLevel = Saved.DemoLevel;
		S->bUseLoadingScreen = Saved.bUseLoadingScreen;
		S->bAlwaysRunConsoleCommands = Saved.bAlwaysRunConsoleCommands;
		S->ConsoleCommandList = Saved.ConsoleCommandList;
	}

	// Can be called several times in one test, each time with a fresh project and engine. The
	// order matters: the old engine stops before its project is replaced, and files and settings
	// are in place before the new one starts.
	void Boot(const FBootRun& Run)
	{
		Stop();
		// Cleared after Stop, so events from the previous engine's shutdown do not count towards
		// this run.
		Trace.clear();
		UBootTestProbe::Notes.clear();
		// A value of 0 after the run therefore means that no command of the list set it.
		BootValue->Set(0, ECVF_SetByConsole);
		Project = std::make_unique<FTestTempDir>();
		WriteContent(*Project);
		Project->Write("Content/Maps/L_Boot.json", MapJson("L_Boot", Run.GameMode));
		Project->Write("Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_Boot\nGameInstanceClass=" +
			Run.GameInstanceClass + "\n");
		if (!Run.GameIni.empty()) Project->Write("Config/DefaultGame.ini", Run.GameIni);

		// Must happen before the harness is created, because the boot game mode has already acted
		// on the settings by the time its constructor returns.
		UquilvaneSettings* S = GetMutableDefault<UquilvaneSettings>();
		S->DemoLevel = Run.DemoLevel;
		S->bUseLoadingScreen = Run.bUseLoadingScreen;
		S->bAlwaysRunConsoleCommands = Run.bAlwaysRunConsoleCommands;
		// An unset list and an empty one differ: unset takes the settings' own list, empty runs no
		// commands.
		S->ConsoleCommandList = Run.Commands ? *Run.Commands : Saved.ConsoleCommandList;

		FEngineTestHarness::FOptions Options;
		Options.ProjectDir = Project->Dir().c_str();
		Options.FixedFps = 60;
		Options.bCreateViewport = Run.bViewport;
		Options.ExtraCommandLine = Run.CommandLine;
		Harness = std::make_unique<FEngineTestHarness>(Options);
		// A failed assertion here leaves only Boot and not the calling test.
		ASSERT_TRUE(Harness->IsRunning());
		UWorld* BootWorld = Harness->GetWorld();
		ASSERT_NE(BootWorld, nullptr);
		AquilvaneInitGameMode* Mode = BootWorld->GetAuthGameMode<AquilvaneInitGameMode>();
		ASSERT_NE(Mode, nullptr) << "the boot map does not use the boot game mode";
		// Copied before the first tick, because travel replaces the boot world and the mode
		// pointer must not be used after that.
		bSwitch = Mode->bQuilvaneSwitch;
		bProceed = Mode->bProceed;
		bModeBegunPlay = Mode->HasActorBegunPlay();
		bModeTickRegistered = Mode->PrimaryActorTick.IsTickFunctionRegistered();
		bFocused = FSlateApplication::Get().IsGameViewportFocused();
		FocusCause = FSlateApplication::Get().GetLastFocusCause();
		// Enough frames for a requested travel to finish, so the tests find the new level open and
		// its actors begun.
		Harness->Tick(3);
	}

	// Does nothing without a running harness, so both Boot and TearDown can call it freely. The
	// engine is destroyed before its content packages are unloaded; then mount points and asset
	// registry are emptied, so the next project starts without the last one's assets.
	void Stop()
	{
		if (!Harness) return;
		Harness.reset();
		UnloadContentPackages({"/Game/"});
		FPackageName::UnRegisterAllMountPoints();
		IAssetRegistry::Get().Reset();
	}

	// Null when the run uses another game-instance class. Needs a running harness.
	UquilvaneGameInstance* GameInstance() const { return Cast<UquilvaneGameInstance>(Harness->GetGameInstance()); }

	// Collects one field from each event of the given kind, in trace order. An event without the
	// field still adds an empty string, so the count stays right. The field must hold a string,
	// because the JSON library throws when the stored type differs from the default's.
	std::vector<std::string> Field(const char* Event, const char* Key) const
	{
		std::vector<std::string> Out;
		for (const nlohmann::json& J : Trace)
			if (J.value("event", "") == Event) Out.push_back(J.value(Key, ""));
		return Out;
	}
	std::vector<std::string> Opened() const { return Field("LevelOpened", "map"); }
	std::vector<std::string> Commands() const { return Field("ConsoleCommand", "command"); }
	// The boot's story: "open L", "widget C", "cmd X" and "begin C" (begin-play of a
	// controller or game mode), in trace order.
	std::vector<std::string> Story() const
	{
		std::vector<std::string> Out;
		for (const nlohmann::json& J : Trace)
		{
			const std::string E = J.value("event", "");
			if (E == "LevelOpened") Out.push_back("open " + J.value("map", ""));
			else if (E == "WidgetAdded") Out.push_back("widget " + J.value("class", ""));
			else if (E == "ConsoleCommand") Out.push_back("cmd " + J.value("command", ""));
			else if (E == "ActorBeginPlay")
			{
				// Only controllers and game modes; each world's exit actor begins play too.
				const std::string Class = J.value("class", "");
				// Matches by part of the name, so quilvaneInitGameMode, PlayerController and the
				// generated _C classes all pass.
				if (Class.find("Controller") != std::string::npos || Class.find("Mode") != std::string::npos) Out.push_back("begin " + Class);
			}
		}
		return Out;
	}

	// SetUp fills this by position, so the member order has to match the list there.
	struct FSaved
	{
		FName DemoLevel;
		bool bUseLoadingScreen;
		bool bAlwaysRunConsoleCommands;
		TArray<FString> ConsoleCommandList;
	} Saved;
	// Declared before Harness and so destroyed after it: the project directory outlives an engine
	// that uses it.
	std::unique_ptr<FTestTempDir> Project;
	std::unique_ptr<FEngineTestHarness> Harness;
	std::vector<nlohmann::json> Trace;
	int32 TraceHandle = 0;
	IConsoleVariable* BootValue = nullptr;
	IConsoleCommand* DropPlayer = nullptr;
	bool bSwitch = false;
	bool bProceed = false;
	// This and the next three start with the opposite of what the tests expect, so a Boot that
	// stopped early cannot pass as a good run.
	bool bModeBegunPlay = true;
	bool bModeTickRegistered = true;
	bool bFocused = false;
	EFocusCause FocusCause = EFocusCause::Cleared;
};

using FStrings = std::vector<std::string>;

TEST_F(BootFlowTest, TheSwitchOpensTheDemoSceneWhateverDemoLevelHolds)
{
	// The switch counts in either case and after a dash or a slash, but only as a whole word of
	// its own. A longer word, a quoted switch or one inside another option's quoted value leaves
	// the configured level in charge.
	const struct
	{
		const char* CommandLine;
		const char* DemoLevel;
		bool bSwitch;
		const char* Opens;
	} Cases[] = {
		{"-quilvane", "L_Other", true, "L_DemoScene"},
		{"/QUILVANE", "L_Other", true, "L_DemoScene"},
		{"-QuilVane", "", true, "L_DemoScene"},
		{"-quilvanex", "L_Other", false, "L_Other"},
		{"-xquilvane", "L_Other", false, "L_Other"},
		{"\"-quilvane\"", "L_Other", false, "L_Other"},
		{"-title=\"show -quilvane\"", "L_Other", false, "L_Other"},
		{"", "L_Other", false, "L_Other"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.CommandLine);
		FBootRun Run;
		Run.CommandLine = C.CommandLine;
		Run.DemoLevel = FName(C.DemoLevel);
		Boot(Run);
		EXPECT_EQ(bSwitch, C.bSwitch);
		// Comparing the whole list also shows that the travel happened once and nothing opened
		// after it.
		EXPECT_EQ(Opened(), (FStrings{"L_Boot", C.Opens}));
		ASSERT_NE(Harness->GetWorld(), nullptr);
		EXPECT_EQ(Harness->GetWorld()->GetName(), FString(C.Opens));
	}
}

TEST_F(BootFlowTest, WithoutSwitchOrDemoLevelTheLoadingScreenShowsAndTheCommandsRunButNothingOpens)
{
	FBootRun Run;
	// Without a level name and without the switch there is nowhere to travel to.
	Run.DemoLevel = NAME_None;
	Boot(Run);
	// The commands appear once, before the controller begins play. The boot map uses the engine's
	// plain player controller, which does not repeat the list.
	EXPECT_EQ(Story(), (FStrings{"open L_Boot", "begin quilvaneInitGameMode", std::string("widget ") + LoadingWidgetClass,
	                             "cmd bftest.BootValue 1", "cmd bftest.BootValue 2", "begin PlayerController"}));
	EXPECT_EQ(BootValue->GetInt(), 2);
	// The flag starts out true on the class's default object, so the boot itself turned it off
	// here.
	EXPECT_FALSE(bProceed);
	EXPECT_TRUE(bFocused);
	EXPECT_EQ(FocusCause, EFocusCause::SetDirectly);
	// Still in the boot level after the frames that would have travelled.
	EXPECT_EQ(Harness->GetWorld()->GetName(), FString("L_Boot"));
	UquilvaneGameInstance* GI = GameInstance();
	ASSERT_NE(GI, nullptr);
	ASSERT_NE(GI->LoadingScreenWidgetInstance, nullptr);
	EXPECT_EQ(GI->LoadingScreenWidgetInstance->GetClass()->GetName(), FString(LoadingWidgetClass));
	// The game instance keeps both the user widget and its Slate widget; the viewport is asked
	// about the Slate one.
	EXPECT_TRUE(GI->GetGameViewportClient()->HasViewportContent(GI->LoadingScreenSlateWidget.ToSharedRef()));
}

TEST_F(BootFlowTest, WithoutTheLoadingScreenTheCommandsStillRunAndTheLevelOpens)
{
	FBootRun Run;
	Run.bUseLoadingScreen = false;
	// Turned off so that the commands in the story can come only from the boot, not from the
	// controller in the opened level.
	Run.bAlwaysRunConsoleCommands = false;
	Boot(Run);
	EXPECT_EQ(Story(), (FStrings{"open L_Boot", "begin quilvaneInitGameMode", "cmd bftest.BootValue 1", "cmd bftest.BootValue 2",
	                             "begin PlayerController", "open L_Other", "begin BP_BootTestDemoMode_C", "begin quilvanePlayerController"}));
	EXPECT_TRUE(bProceed);
	EXPECT_EQ(GameInstance()->LoadingScreenWidgetInstance, nullptr);
}

TEST_F(BootFlowTest, The1080SwitchSetsTheResolutionAfterTheCommandsAndBeforeTravelOnlyWithTheGameInstance)
{
	FBootRun Run;
	Run.CommandLine = "-1080";
	Boot(Run);
	// The resolution comes once, after the boot's pass through the list. The controller's pass in
	// L_Other repeats the list but not the resolution.
	EXPECT_EQ(Story(), (FStrings{"open L_Boot", "begin quilvaneInitGameMode", std::string("widget ") + LoadingWidgetClass,
	                             "cmd bftest.BootValue 1", "cmd bftest.BootValue 2", "cmd r.SetRes 1920x1080f", "begin PlayerController",
	                             "open L_Other", "begin BP_BootTestDemoMode_C", "begin quilvanePlayerController", "cmd bftest.BootValue 1",
	                             "cmd bftest.BootValue 2"}));

	// Another game-instance class: no loading screen, no commands, no resolution; the level opens all the same.
	Run.GameInstanceClass = PlainGameInstanceClass;
	// The same run with -1080 still on its command line, so the missing resolution command is down
	// to the game-instance class alone.
	Boot(Run);
	EXPECT_EQ(Story(), (FStrings{"open L_Boot", "begin quilvaneInitGameMode", "begin PlayerController", "open L_Other",
	                             "begin BP_BootTestDemoMode_C", "begin quilvanePlayerController"}));
	EXPECT_EQ(BootValue->GetInt(), 0);
}

TEST_F(BootFlowTest, AnEmptyCommandListRunsNothing)
{
	FBootRun Run;
	Run.Commands = TArray<FString>{};
	Boot(Run);
	// Both entry points are also called by hand after the boot, when a controller exists, so the
	// empty list is the reason nothing runs.
	AquilvanePlayerController::RunAllConsoleCommands();
	UquilvaneBpFunctionLibrary::RunAllConsoleCommands();
	EXPECT_EQ(Commands(), FStrings{});
	EXPECT_EQ(Opened(), (FStrings{"L_Boot", "L_Other"}));
}

TEST_F(BootFlowTest, TheDefaultListRunsInOrderAtBootAndAgainWhenTheControllerBeginsPlay)
{
	FBootRun Run;
	// Unset rather than empty, which makes Boot use the list saved from the settings.
	Run.Commands.reset();
	Boot(Run);
	const FStrings Defaults{"cmd t.MaxFPS 60", "cmd r.FidelityFX.FSR3.QualityMode 2", "cmd r.FidelityFX.FSR3.Sharpness 1"};
	FStrings Expected{"open L_Boot", "begin quilvaneInitGameMode", std::string("widget ") + LoadingWidgetClass};
	Expected.insert(Expected.end(), Defaults.begin(), Defaults.end());
	for (const char* S : {"begin PlayerController", "open L_Other", "begin BP_BootTestDemoMode_C", "begin quilvanePlayerController"})
		Expected.push_back(S);
	// The second pass comes from the framework's controller when it begins play in the opened
	// level.
	Expected.insert(Expected.end(), Defaults.begin(), Defaults.end());
	EXPECT_EQ(Story(), Expected);

	// The frame cap is a known variable; the upscaler's are not, and are reported so.
	std::vector<bool> Recognised;
	for (const nlohmann::json& J : Trace)
		if (J.value("event", "") == "ConsoleCommand") Recognised.push_back(J.value("recognised", false));
	// Three entries in two passes give six results. An unknown name does not stop the list, as the
	// entries after it still run.
	EXPECT_EQ(Recognised, (std::vector<bool>{true, false, false, true, false, false}));
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"))->GetFloat(), 60.0f);
}

TEST_F(BootFlowTest, TheControllerRunsTheListAgainOnlyWhenTheSettingsAskForIt)
{
	for (const bool bAlways : {true, false})
	{
		SCOPED_TRACE(bAlways);
		FBootRun Run;
		Run.bAlwaysRunConsoleCommands = bAlways;
		Boot(Run);
		// Two entries: the boot runs them once, and the controller a second time only if asked, so
		// 4 or 2.
		EXPECT_EQ(Commands().size(), bAlways ? 4u : 2u);
		APlayerController* PC = Harness->GetGameInstance()->GetFirstLocalPlayerController();
		ASSERT_NE(PC, nullptr);
		// The framework's controller is in place in both runs, so the setting alone makes the
		// difference.
		EXPECT_EQ(PC->GetClass(), AquilvanePlayerController::StaticClass());
		EXPECT_EQ(Harness->GetWorld()->GetName(), FString("L_Other"));
	}
}

TEST_F(BootFlowTest, EachEntryAsksForTheControllerAgainAndTheListStopsWhenItIsGone)
{
	FBootRun Run;
	Run.CommandLine = "-1080";
	// The middle entry removes the controller while the list is running, which puts the last entry
	// and the -1080 resolution to the test.
	Run.Commands = TArray<FString>{"bftest.BootValue 1", "bftest.DropPlayer", "bftest.BootValue 2"};
	Boot(Run);
	// No controller after the second entry: the rest of the list and the resolution
	// are skipped, and the destroyed controller never begins play.
	EXPECT_EQ(Story(), (FStrings{"open L_Boot", "begin quilvaneInitGameMode", std::string("widget ") + LoadingWidgetClass,
	                             "cmd bftest.BootValue 1", "cmd bftest.DropPlayer", "open L_Other",
	                             "begin BP_BootTestDemoMode_C", "begin quilvanePlayerController", "cmd bftest.BootValue 1",
	                             "cmd bftest.DropPlayer"}));
	// The value is still 1 after both passes, as the entry that sets 2 was not reached in either
	// of them.
	EXPECT_EQ(BootValue->GetInt(), 1);
}

TEST_F(BootFlowTest, TheBootGameModeSkipsTheEnginesBeginPlayWorkAndItsContentEvent)
{
	FBootRun Run;
	Run.GameMode = ContentBootGameMode;
	Boot(Run);
	// The demo mode's event shows that the probe works; the boot mode's never ran.
	EXPECT_EQ(UBootTestProbe::Notes, FStrings{"DemoMode"});
	// The trace does hold a begin entry for this mode, yet the actor never counts as begun,
	// because the engine's own begin-play work is skipped.
	EXPECT_FALSE(bModeBegunPlay);
	EXPECT_FALSE(bModeTickRegistered);
	// Loading screen, commands and travel still happen, so they do not depend on the skipped work.
	EXPECT_EQ(Story(), (FStrings{"open L_Boot", "begin BP_BootTestInitMode_C", std::string("widget ") + LoadingWidgetClass,
	                             "cmd bftest.BootValue 1", "cmd bftest.BootValue 2", "begin PlayerController", "open L_Other",
	                             "begin BP_BootTestDemoMode_C", "begin quilvanePlayerController", "cmd bftest.BootValue 1",
	                             "cmd bftest.BootValue 2"}));
}

TEST_F(BootFlowTest, FunctionLibraryAnswersForTheViewportWorldsFrameworkGameInstance)
{
	// The first checks need a process without an engine; one left running by an earlier test would
	// stop this test here.
	ASSERT_EQ(GEngine, nullptr);
	// Starts true so that the failing call can be seen to leave it untouched; a successful call
	// writes false.
	bool bOut = true;
	EXPECT_EQ(UquilvaneBpFunctionLibrary::QuilVane(), nullptr);
	EXPECT_FALSE(UquilvaneBpFunctionLibrary::GetWithEditor(bOut));
	EXPECT_TRUE(bOut);

	FBootRun Run;
	Boot(Run);
	ASSERT_NE(GameInstance(), nullptr);
	EXPECT_EQ(UquilvaneBpFunctionLibrary::QuilVane(), GameInstance());
	// The return value says whether there was a game instance to ask, and the out parameter
	// carries the answer.
	EXPECT_TRUE(UquilvaneBpFunctionLibrary::GetWithEditor(bOut));
	EXPECT_FALSE(bOut);

	const struct
	{
		const char* What;
		bool bViewport;
		const char* GameInstanceClass;
	} Without[] = {{"no viewport", false, QuilvaneGameInstanceClass}, {"another game-instance class", true, PlainGameInstanceClass}};
	for (const auto& C : Without)
	{
		SCOPED_TRACE(C.What);
		Run.bViewport = C.bViewport;
		Run.GameInstanceClass = C.GameInstanceClass;
		Boot(Run);
		ASSERT_NE(Harness->GetWorld(), nullptr);
		// Set again for each case, because the successful call above left it false.
		bOut = true;
		EXPECT_EQ(UquilvaneBpFunctionLibrary::QuilVane(), nullptr);
		EXPECT_FALSE(UquilvaneBpFunctionLibrary::GetWithEditor(bOut));
		EXPECT_TRUE(bOut);
	}
}

TEST_F(BootFlowTest, SettingsAreReadFromTheProjectsGameConfig)
{
	FBootRun Run;
	// The plus sign appends to an array in the engine's config format, so the two lines make a
	// list of two.
	Run.GameIni = "[/Script/quilvane.quilvaneSettings]\nDemoLevel=L_DemoScene\nbUseLoadingScreen=False\nbAlwaysRunConsoleCommands=False\n"
	              "+ConsoleCommandList=bftest.BootValue 5\n+ConsoleCommandList=bftest.BootValue 6\n";
	Boot(Run);
	// A separate object is loaded, because Boot writes the run's own values into the default
	// object. Those differ in each setting, L_Other against L_DemoScene for example, so matches
	// below come from the file.
	UquilvaneSettings* Loaded = NewObject<UquilvaneSettings>();
	Loaded->LoadConfig();
	EXPECT_EQ(Loaded->DemoLevel, FName("L_DemoScene"));
	EXPECT_FALSE(Loaded->bUseLoadingScreen);
	EXPECT_FALSE(Loaded->bAlwaysRunConsoleCommands);
	// The list from the file replaces the run's two commands instead of being added to them.
	EXPECT_EQ(Loaded->ConsoleCommandList, (TArray<FString>{"bftest.BootValue 5", "bftest.BootValue 6"}));
}

TEST(BootFlowClasses, SettingsRecordsDefaultsAndNameQueries)
{
	UClass* C = UquilvaneSettings::StaticClass();
	EXPECT_EQ(C->GetPathName(), FString("/Script/quilvane.quilvaneSettings"));
	EXPECT_EQ(C->GetSuperClass(), UDeveloperSettingsBackedByCVars::StaticClass());
	EXPECT_TRUE(C->HasAllClassFlags(CLASS_Config | CLASS_DefaultConfig));
	EXPECT_FALSE(C->HasAnyClassFlags(CLASS_Abstract | CLASS_Transient));
	EXPECT_EQ(C->GetConfigName(), FName("Game"));

	const EPropertyFlags Visible = CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Config;
	// bUseLoadingScreen alone lacks the Blueprint flags: it can be edited and is read from config,
	// but content cannot see it.
	const struct
	{
		const char* Name;
		EPropertyFlags Flags;
	} Expected[] = {{"DemoLevel", Visible}, {"bUseLoadingScreen", CPF_Edit | CPF_Config}, {"bAlwaysRunConsoleCommands", Visible},
	                {"ConsoleCommandList", Visible}};
	const TArray<FProperty*>& Props = C->GetOwnProperties();
	// Asserted because the loop and the casts below index the properties by position.
	ASSERT_EQ(Props.Num(), 4);
	// Only these flags are compared. The private specifier is in the mask but in none of the
	// expected values, so a property carrying it fails.
	const EPropertyFlags Compared = CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Config | CPF_NativeAccessSpecifierPrivate;
	for (int32 I = 0; I < 4; ++I)
	{
		EXPECT_EQ(Props[I]->GetFName(), FName(Expected[I].Name));
		EXPECT_EQ(Props[I]->GetPropertyFlags() & Compared, Expected[I].Flags) << Expected[I].Name;
	}
	FArrayProperty* List = CastField<FArrayProperty>(Props[3]);
	ASSERT_NE(List, nullptr);
	// The element property inside the array carries the config flag as well, not just the array.
	EXPECT_TRUE(List->Inner->HasAnyPropertyFlags(CPF_Config));
	EXPECT_NE(CastField<FStrProperty>(List->Inner), nullptr);
	EXPECT_NE(CastField<FNameProperty>(Props[0]), nullptr);

	// No project sets them in this program: the class's own defaults.
	const UquilvaneSettings* S = GetDefault<UquilvaneSettings>();
	// Holds only while each boot test restores the shared settings object in TearDown.
	EXPECT_TRUE(S->DemoLevel.IsNone());
	EXPECT_TRUE(S->bUseLoadingScreen);
	EXPECT_TRUE(S->bAlwaysRunConsoleCommands);
	EXPECT_EQ(S->ConsoleCommandList,
	          (TArray<FString>{"t.MaxFPS 60", "r.FidelityFX.FSR3.QualityMode 2", "r.FidelityFX.FSR3.Sharpness 1"}));

	// Asks twice to show that a repeated query gives the same names.
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		EXPECT_EQ(S->GetContainerName(), FName("Project"));
		EXPECT_EQ(S->GetCategoryName(), FName("Plugins"));
		EXPECT_EQ(S->GetSectionName(), FName("Quilvane"));
	}
}

TEST(BootFlowClasses, GameModesAndControllerTakeTheirFlagsFromTheEngineBases)
{
	const struct
	{
		UClass* Class;
		const char* Name;
		UClass* Base;
		// The two game modes are transient like their engine base, while the controller is not.
		bool bTransient;
	} Cases[] = {
		{AquilvaneInitGameMode::StaticClass(), "quilvaneInitGameMode", AGameModeBase::StaticClass(), true},
		{AquilvaneGameMode::StaticClass(), "quilvaneGameMode", AGameModeBase::StaticClass(), true},
		{AquilvanePlayerController::StaticClass(), "quilvanePlayerController", APlayerController::StaticClass(), false},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(C.Class->GetPathName(), FString("/Script/quilvane.") + C.Name);
		EXPECT_EQ(C.Class->GetSuperClass(), C.Base);
		EXPECT_TRUE(C.Class->HasAllClassFlags(CLASS_Config | CLASS_NotPlaceable));
		EXPECT_EQ(C.Class->HasAnyClassFlags(CLASS_Transient), C.bTransient);
		EXPECT_FALSE(C.Class->HasAnyClassFlags(CLASS_Abstract));
		EXPECT_EQ(C.Class->GetConfigName(), FName("Game"));
		// The boot mode does have members, such as bQuilvaneSwitch and bProceed, but they are
		// plain C++ fields that the class record does not list.
		EXPECT_EQ(C.Class->GetOwnProperties().Num(), 0);
		EXPECT_EQ(C.Class->GetOwnFunctions().Num(), 0);
	}
	// The boot's two flags before the engine touches them.
	const AquilvaneInitGameMode* Mode = GetDefault<AquilvaneInitGameMode>();
	EXPECT_FALSE(Mode->bQuilvaneSwitch);
	// Travel is the starting assumption; the boot clears the flag when there is no level to open.
	EXPECT_TRUE(Mode->bProceed);
}
}
