/*
 * Tests the sequencer actor that turns a programme table into steps, loads their assets in the
 * background and registers each acting step as a trigger on the game instance's music clock.
 * SequencerTest writes a temp project, boots an engine on it and records engine events as JSON in
 * Trace; its helpers read actions, messages and beats from there, tied together by frame number.
 * Most of its tests spawn a sequencer with a table made in code. SequencerTimingTest places one in
 * the map instead, runs a whole show and compares the recorded actions with the table. Boot must
 * run before anything is spawned, ticked or loaded.
 */
#include <gtest/gtest.h>
#include "AssetRegistry/IAssetRegistry.h"
#include "Blueprint/UserWidget.h"
#include "ContentPackages.h"
#include "DemoSequencer.h"
#include "Engine/AssetManager.h"
#include "Engine/DataTable.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LevelStreaming.h"
#include "Engine/World.h"
#include "EngineTestHarness.h"
#include "EngineTrace.h"
#include "Kismet/GameplayStatics.h"
#include "LevelSequence.h"
#include "LevelSequencePlayer.h"
#include "LogCapture.h"
#include "Misc/PackageName.h"
#include "TestTempDir.h"
#include "quilvaneGameInstance.h"
#include <thread>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

// A row structure that is not the programme's, and one that derives from it.
struct FSequencerTestOtherRow : public FTableRowBase
{
	DECLARE_USTRUCT(FSequencerTestOtherRow, FTableRowBase)
	int32 Bar = 0;
};

struct FSequencerTestDerivedRow : public FquilvaneSequenceData
{
	DECLARE_USTRUCT(FSequencerTestDerivedRow, FquilvaneSequenceData)
	FString Note;
};

IMPLEMENT_USTRUCT(FSequencerTestOtherRow, "/Script/quilvaneTests") { BF_PROPERTY(Bar, CPF_Edit); }
IMPLEMENT_USTRUCT(FSequencerTestDerivedRow, "/Script/quilvaneTests") { BF_PROPERTY(Note, CPF_Edit); }

// A concrete widget to stand for the loading screen.
UCLASS()
class USequencerTestLoadingWidget : public UUserWidget
{
	DECLARE_UCLASS(USequencerTestLoadingWidget, UUserWidget)
public:
	USequencerTestLoadingWidget() = default;
};
IMPLEMENT_UCLASS(USequencerTestLoadingWidget, "/Script/quilvaneTests", CLASS_None, nullptr) {}

namespace
{
using FJson = nlohmann::json;
using EAction = EQuilvaneSequenceType;

// The first column is the row name. A row needs five commas even when its last columns are empty:
// "Q,2,1,Quit,," has neither an asset nor a reference row.
const char* const Header = "---,Bar,Beat,Action,AssetPath,ReferenceRow\n";

// 16-bit mono PCM with a short blip on every quarter second.
std::string MakeWav(float Seconds, int32 Rate = 8000)
{
	const uint32 Frames = (uint32)(Seconds * (float)Rate);
	std::string Out;
	// The two writers put out the low byte first, as WAV requires, whatever the byte order of the
	// host.
	auto U32 = [&](uint32 V) { for (int I = 0; I < 4; ++I) Out.push_back((char)((V >> (8 * I)) & 0xff)); };
	auto U16 = [&](uint16 V) { Out.push_back((char)(V & 0xff)); Out.push_back((char)(V >> 8)); };
	Out += "RIFF";
	// The RIFF size counts what follows the field: 4 bytes of "WAVE", 24 of the format chunk and 8
	// of the data header make 36, plus two bytes a sample. Two seconds at 8000 Hz are 16000
	// samples, so 32036 is written.
	U32(36 + Frames * 2);
	Out += "WAVEfmt ";
	// The format chunk is 16 bytes long: PCM, one channel, the rate, the bytes a second, the bytes
	// a frame and the bits a sample. With one 16-bit channel a frame has 2 bytes, hence the factor
	// 2 in the byte rate.
	U32(16);
	U16(1);
	U16(1);
	U32((uint32)Rate);
	U32((uint32)Rate * 2);
	U16(2);
	U16(16);
	Out += "data";
	U32(Frames * 2);
	for (uint32 I = 0; I < Frames; ++I)
	{
		// At 8000 Hz a quarter second is 2000 samples and the blip fills the first 80 of them,
		// which is 10 ms.
		const bool bBlip = (I % (uint32)(Rate / 4)) < (uint32)(Rate / 100);
		// The sign flips every four samples, so the blip is a square wave with a period of eight
		// samples, 1000 Hz at the default rate.
		U16((uint16)(int16)(bBlip ? ((I / 4) % 2 ? 8000 : -8000) : 0));
	}
	return Out;
}

// What the fixture project holds.
struct FShowSetup
{
	// The programme of the sequencer placed in the map; empty: no sequencer is placed.
	std::string Programme;
	// With four beats to the bar a bar lasts 240 / Tempo seconds, so the default gives bars of one
	// second and beats of 15 frames at the harness's 60 fps. Tests that wait for bar 2 or 3 stay
	// short this way.
	float Tempo = 240.0f;
	int32 StartMusicBar = 0;
	bool bFrameworkInstance = true;
	int32 StreamingLevels = 3;
	float MusicSeconds = 2.0f;
};

// Boot takes one name for each streaming level, so FShowSetup::StreamingLevels must not exceed the
// three names here.
const char* const SubLevels[] = {"L_SubA", "L_SubB", "L_SubC"};

// An engine on a temp project: the map L_Show with up to three streaming
// levels, the music actor and optionally a placed sequencer; level sequences
// LS_Blank, LS_A, LS_B and LS_C; the map L_Other without streaming levels.
class SequencerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The listener exists before Boot, so start-up events are recorded too. OnTrace runs
		// inside the event itself, which lets a test look at the sequencer's state at that very
		// moment and not a frame later.
		TraceHandle = FEngineTrace::AddListener([this](const FJson& J) {
			Trace.push_back(J);
			if (OnTrace) OnTrace(J);
		});
	}

	void TearDown() override
	{
		for (UDataTable* Table : Tables) Table->RemoveFromRoot();
		Tables.clear();
		// The harness is destroyed while the listener is still registered, so events of the
		// shut-down find a live Trace. Content packages and mount points go after it, which leaves
		// the next test's project a clean start under the same /Game paths.
		Harness.reset();
		FEngineTrace::RemoveListener(TraceHandle);
		UnloadContentPackages({"/Game/"});
		FPackageName::UnRegisterAllMountPoints();
		IAssetRegistry::Get().Reset();
	}

	void Write(const std::string& Relative, const std::string& Text) const { Project.Write("Content/" + Relative, Text); }

	static std::string EmptyWorld(const std::string& Name)
	{
		const std::string Path = "/Game/Maps/" + Name + "." + Name;
		return R"({"Class": "/Script/Engine.World", "Properties": {"PersistentLevel": ")" + Path +
		       R"(:PersistentLevel"}, "Objects": [{"Name": "PersistentLevel", "Class": "/Script/Engine.Level"}]})";
	}

	void Boot(const FShowSetup& Setup)
	{
		// Content classes stay registered for the process: each boot names its own.
		static int32 Boots = 0;
		const std::string InstanceName = "BP_ShowInstance" + std::to_string(Boots++);
		std::string Ini = "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_Show\n";
		if (Setup.bFrameworkInstance) Ini += "GameInstanceClass=/Game/BP/" + InstanceName + "." + InstanceName + "_C\n";
		Project.Write("Config/DefaultEngine.ini", Ini);
		// Tempo, start bar and music are given as class defaults, so the game instance has them
		// from its construction and not only after the map's actors have begun play.
		FJson Instance = {{"Class", "Class"},
		                  {"Parent", "/Script/quilvane.quilvaneGameInstance"},
		                  {"Defaults", {{"MusicTempo", Setup.Tempo}, {"startMusicBar", Setup.StartMusicBar}, {"DemoMusic", "/Game/Audio/Music.Music"}}}};
		Write("BP/" + InstanceName + ".json", Instance.dump());
		Write("Audio/Music.json", R"({"Class": "/Script/Engine.SoundWave", "Properties": {"SourceFile": "Music.wav"}})");
		Write("Audio/Music.wav", MakeWav(Setup.MusicSeconds));
		// 3000 frames at 30 a second make sequences of 100 seconds. The longest show here runs for
		// 60 seconds, so no sequence reaches its own end and a stop in the trace comes from a
		// step.
		for (const char* Name : {"LS_Blank", "LS_A", "LS_B", "LS_C"})
			Write(std::string("Sequences/") + Name + ".json",
			      R"({"Class": "/Script/LevelSequence.LevelSequence", "Properties": {"DisplayRate": {"Numerator": 30, "Denominator": 1}, "PlaybackStart": 0, "PlaybackEnd": 3000}})");
		for (const char* Name : SubLevels) Write(std::string("Maps/") + Name + ".json", EmptyWorld(Name));
		Write("Maps/L_Other.json", EmptyWorld("L_Other"));

		const std::string Map = "/Game/Maps/L_Show.L_Show";
		FJson Objects = FJson::array();
		FJson Actors = FJson::array();
		// The table asset and the placed sequencer exist only when a programme is given; otherwise
		// a test spawns its own sequencer later.
		if (!Setup.Programme.empty())
		{
			Write("Data/DT_Show.json",
			      R"({"Class": "/Script/Engine.DataTable", "Properties": {"RowStructName": "/Script/quilvane.quilvaneSequenceData", "SourceFile": "DT_Show.csv"}})");
			Write("Data/DT_Show.csv", Setup.Programme);
			FJson Properties = FJson::object();
			Properties["DemoSequence"] = "/Game/Data/DT_Show.DT_Show";
			Properties["BlankSequence"] = "/Game/Sequences/LS_Blank.LS_Blank";
			Objects.push_back(FJson::object({{"Name", "Sequencer"}, {"Class", "/Script/quilvane.DemoSequencer"}, {"Outer", "PersistentLevel"}, {"Properties", Properties}}));
			Actors.push_back(Map + ":PersistentLevel.Sequencer");
		}
		Objects.push_back(FJson::object({{"Name", "Music"}, {"Class", "/Script/quilvane.quilvodeMusicActor"}, {"Outer", "PersistentLevel"}}));
		Actors.push_back(Map + ":PersistentLevel.Music");
		// The level entry can be built only now that Actors is complete, yet it goes to the front
		// of the list, ahead of the objects that name it as their Outer.
		Objects.insert(Objects.begin(), FJson::object({{"Name", "PersistentLevel"}, {"Class", "/Script/Engine.Level"}, {"Properties", {{"Actors", Actors}}}}));
		FJson Streaming = FJson::array();
		for (int32 I = 0; I < Setup.StreamingLevels; ++I)
		{
			const std::string Name = std::string("Stream") + SubLevels[I];
			Objects.push_back(FJson::object({{"Name", Name},
			                                 {"Class", "/Script/Engine.LevelStreaming"},
			                                 {"Properties", {{"WorldAsset", std::string("/Game/Maps/") + SubLevels[I] + "." + SubLevels[I]}}}}));
			Streaming.push_back(Map + ":" + Name);
		}
		FJson World = {{"Class", "/Script/Engine.World"},
		               {"Properties", {{"PersistentLevel", Map + ":PersistentLevel"}, {"StreamingLevels", Streaming}}},
		               {"Objects", Objects}};
		Write("Maps/L_Show.json", World.dump(1));

		FEngineTestHarness::FOptions Options;
		Options.ProjectDir = Project.Dir().c_str();
		Options.FixedFps = 60;
		// The harness opens the default map while it is constructed, so each file has to be on
		// disk by this point. The world read on the next line is already L_Show.
		Harness = std::make_unique<FEngineTestHarness>(Options);
		World_ = Harness->GetWorld();
		ASSERT_NE(World_, nullptr);
		GameInstance = Cast<UquilvaneGameInstance>(Harness->GetGameInstance());
		ASSERT_EQ(GameInstance != nullptr, Setup.bFrameworkInstance);
		// Kept for BeatFrame, which turns the clock's bar numbers into those of the music.
		StartMusicBar = Setup.StartMusicBar;
	}

	ADemoSequencer* PlacedSequencer() const
	{
		// Gives null when the setup had no programme, so tests assert the result before using it.
		return FindObject<ADemoSequencer>(nullptr, "/Game/Maps/L_Show.L_Show:PersistentLevel.Sequencer");
	}

	// A programme table made in code, kept until the test ends.
	UDataTable* MakeTable(const std::string& Rows, UScriptStruct* RowStruct = FquilvaneSequenceData::StaticStruct())
	{
		UDataTable* Table = NewObject<UDataTable>();
		// Tables holds raw pointers that the garbage collector does not follow, and some tests
		// collect garbage. The root set keeps each table alive until TearDown releases it.
		Table->AddToRoot();
		// Set before the CSV is read, because the rows are built with this structure. Passing
		// another one is how the tests make tables that the sequencer cannot use as a programme.
		Table->RowStruct = RowStruct;
		Table->CreateTableFromCSVString(FString(Header) + Rows.c_str());
		Tables.push_back(Table);
		return Table;
	}

	// Spawns a sequencer in the running world; Configure runs before its begin-play.
	ADemoSequencer* Spawn(const std::function<void(ADemoSequencer*)>& Configure)
	{
		FActorSpawnParameters Params;
		// With deferred construction SpawnActor returns before begin-play. The properties can then
		// be set, and PostActorConstruction finishes the actor and starts reading the table.
		// Values set after that call would come too late for begin-play.
		Params.bDeferConstruction = true;
		ADemoSequencer* Sequencer = Harness->GetWorld()->SpawnActor<ADemoSequencer>(Params);
		// The class default is true. Turning it off keeps the blank sequence's message and player
		// out of tests that count such events; Configure runs afterwards and can turn it on again.
		Sequencer->bStartWithBlankSequence = false;
		if (Configure) Configure(Sequencer);
		Sequencer->PostActorConstruction();
		return Sequencer;
	}

	// The blank sequence is assigned even when bBlank is false, so that a test can call
	// PlayBlankSequence by hand later.
	ADemoSequencer* SpawnWith(UDataTable* Table, bool bBlank = false)
	{
		return Spawn([&](ADemoSequencer* S) {
			S->DemoSequence = Table;
			S->bStartWithBlankSequence = bBlank;
			S->BlankSequence = LoadObject<ULevelSequence>(nullptr, "/Game/Sequences/LS_Blank.LS_Blank");
		});
	}

	// Fixed-step frames take microseconds while descriptor files are read on
	// worker threads: a frame with a load outstanding waits a little, so that
	// a load lands within a few frames as it would at a real frame rate.
	bool TickUntil(const std::function<bool()>& Done, int32 MaxFrames)
	{
		// Done is asked before each tick, so a condition that already holds costs no frame, and
		// once more after the loop, so that the last tick counts. A requested exit ends the wait
		// early, and the result is then still that of Done.
		for (int32 I = 0; I < MaxFrames; ++I)
		{
			if (Done()) return true;
			if (!Harness->IsRunning() || Harness->IsExitRequested()) break;
			if (PendingLoads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
			Harness->Tick(1);
		}
		return Done();
	}
	// The condition never holds, so this runs all its frames unless the engine asks to exit first.
	// The shows rely on that: they allow many frames and stop at their Quit step.
	void Tick(int32 Frames) { TickUntil([] { return false; }, Frames); }

	bool TickUntilReady(ADemoSequencer* Sequencer, int32 MaxFrames = 120)
	{
		return TickUntil([&] { return Sequencer->bReadyForDemo; }, MaxFrames);
	}

	// Runs until the clock has delivered the music's Bar and Beat.
	bool TickUntilBeat(int32 Bar, int32 Beat, int32 MaxFrames = 2000)
	{
		return TickUntil([&] { return BeatFrame(Bar, Beat) >= 0; }, MaxFrames);
	}

	// FromFrame is inclusive and an event without a frame counts as frame 0. Tests pass Frame() +
	// 1 to leave out what was recorded up to and including the current frame.
	std::vector<FJson> Named(const std::string& Name, int64 FromFrame = 0) const
	{
		std::vector<FJson> Out;
		for (const FJson& J : Trace)
			if (J.value("event", "") == Name && J.value("frame", (int64)0) >= FromFrame) Out.push_back(J);
		return Out;
	}

	// The frame in which the clock's beat at music Bar and Beat was delivered, or -1.
	int64 BeatFrame(int32 Bar, int32 Beat) const
	{
		// The clock counts its bars from 1 wherever the music starts, so the start bar is added:
		// with StartMusicBar 7 the clock's bar 1 is the music's bar 8. The first matching event is
		// returned.
		for (const FJson& J : Trace)
			if (J.value("event", "") == "Beat" && J["bar"].get<int32>() + StartMusicBar == Bar && J["beat"].get<int32>() == Beat)
				return J["frame"].get<int64>();
		return -1;
	}

	// Names of the sequence, level and quit events of one frame (every frame
	// when negative), in order.
	std::vector<std::string> ActionsInFrame(int64 Frame) const
	{
		std::vector<std::string> Out;
		for (const FJson& J : Trace)
		{
			if (Frame >= 0 && J.value("frame", (int64)-1) != Frame) continue;
			const std::string E = J.value("event", "");
			// The labels carry enough to be compared as plain text: "SequencePlay:LS_A" for a
			// sequence, "StreamingLevelVisibility:/Game/Maps/L_SubA=1" for a level that was shown
			// and "=0" for one that was hidden.
			if (E == "SequencePlay" || E == "SequenceStop") Out.push_back(E + ":" + J["sequence"].get<std::string>());
			else if (E == "StreamingLevelVisibility") Out.push_back(E + ":" + J["package"].get<std::string>() + (J["visible"].get<bool>() ? "=1" : "=0"));
			else if (E == "QuitRequested") Out.push_back(E);
		}
		return Out;
	}

	std::vector<std::string> AllActions() const { return ActionsInFrame(-1); }

	std::vector<int64> MessageKeys(int64 FromFrame = 0) const
	{
		std::vector<int64> Keys;
		for (const FJson& J : Named("OnScreenMessage", FromFrame)) Keys.push_back(J["key"].get<int64>());
		return Keys;
	}

	// Without the framework's game instance there is no trigger list and the count is 0. The clock
	// keeps its triggers across sequencers, so tests compare with a count taken earlier.
	int32 NumTriggers() const { return GameInstance ? GameInstance->GetMusicTriggers().Num() : 0; }
	int64 Frame() const { return (int64)GFrameCounter; }
	// Counts the requests of the shared streamable manager and not those of one sequencer, which
	// is why tests measure against a number taken before the spawn.
	int32 PendingLoads() const { return UAssetManager::GetStreamableManager().GetNumPendingRequests(); }

	FTestTempDir Project;
	std::unique_ptr<FEngineTestHarness> Harness;
	// Taken in Boot and not renewed when a test opens another map. Spawn asks the harness for the
	// world instead.
	UWorld* World_ = nullptr;
	UquilvaneGameInstance* GameInstance = nullptr;
	int32 StartMusicBar = 0;
	std::vector<FJson> Trace;
	std::function<void(const FJson&)> OnTrace;
	std::vector<UDataTable*> Tables;
	FLogCapture Log;
	int32 TraceHandle = 0;
};

// ---------------------------------------------------------------------------

TEST(Sequencer, ClassPropertiesAndFunctions)
{
	UClass* C = ADemoSequencer::StaticClass();
	EXPECT_EQ(C->GetPathName(), FString("/Script/quilvane.DemoSequencer"));
	EXPECT_EQ(C->GetSuperClass(), AActor::StaticClass());
	EXPECT_TRUE(C->HasAnyClassFlags(CLASS_Config));
	EXPECT_FALSE(C->HasAnyClassFlags(CLASS_Abstract | CLASS_Transient | CLASS_NotPlaceable));
	EXPECT_EQ(C->GetConfigName(), FName("Engine"));

	const ADemoSequencer* D = GetDefault<ADemoSequencer>();
	EXPECT_TRUE(D->PrimaryActorTick.bCanEverTick);
	struct FRow
	{
		const char* Name;
		EPropertyFlags Flags;
		const char* Default;
	};
	const EPropertyFlags EV = CPF_Edit | CPF_BlueprintVisible;
	const FRow Rows[] = {
		{"DemoSequence", EV, "None"},
		{"DemoActions", EV, "()"},
		{"BlankSequence", EV, "None"},
		{"bStartWithBlankSequence", EV, "True"},
		{"bCompileshadersAfterLoad", EV, "True"},
		{"bHideLevelsAfterCompile", EV, "True"},
		{"bHideLoadingScreenAfterLoadAndCompile", EV, "True"},
		{"AssetCount", CPF_BlueprintVisible, "0"},
		{"AssetsLoaded", CPF_BlueprintVisible, "0"},
		{"bReadyForDemo", CPF_BlueprintVisible, "False"},
		{"BlankSequencePlayer", CPF_BlueprintVisible, "None"},
	};
	const TArray<FProperty*>& Props = C->GetOwnProperties();
	ASSERT_EQ(Props.Num(), (int32)std::size(Rows));
	// Only these four flags are compared; access specifiers and flags derived from the property's
	// type are left out. AssetCount, for one, must be visible to Blueprints but neither editable,
	// read-only nor a config value.
	const EPropertyFlags Checked = CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Config;
	for (int32 I = 0; I < Props.Num(); ++I)
	{
		SCOPED_TRACE(Rows[I].Name);
		EXPECT_EQ(Props[I]->GetName(), FString(Rows[I].Name));
		EXPECT_EQ(Props[I]->PropertyFlags & Checked, Rows[I].Flags);
		// Defaults are compared in their exported text form, so one string column covers booleans,
		// counts, object references and the array: "()" is an empty array and "None" a null
		// reference.
		EXPECT_EQ(Props[I]->ExportTextString(Props[I]->ContainerPtrToValuePtr(static_cast<const void*>(D))), FString(Rows[I].Default));
	}
	EXPECT_EQ(C->FindPropertyByName("DemoActions")->GetCPPType(), FString("TArray<FdemoSequenceAction>"));
	// sizeof cannot be applied to a bit field, so this compiles only while both flags are plain
	// one-byte members.
	static_assert(sizeof(D->bCompileshadersAfterLoad) == 1 && sizeof(D->bReadyForDemo) == 1);

	const std::vector<std::pair<const char*, std::vector<const char*>>> Functions = {
		{"InitDemoActions", {"SequenceTable"}}, {"PlayBlankSequence", {}}, {"InitMusicHooks", {}}, {"HideAllLevels", {}}};
	ASSERT_EQ(C->GetOwnFunctions().Num(), (int32)Functions.size());
	for (int32 I = 0; I < (int32)Functions.size(); ++I)
	{
		const UFunction* F = C->GetOwnFunctions()[I];
		SCOPED_TRACE(Functions[I].first);
		EXPECT_EQ(F->GetName(), FString(Functions[I].first));
		const EFunctionFlags Always = FUNC_Final | FUNC_Native | FUNC_Public | FUNC_BlueprintCallable;
		// The four flags must all be present, but others may be set besides them. The next line
		// rules out the two that would change how Blueprints call the function.
		EXPECT_EQ(F->FunctionFlags & Always, Always);
		EXPECT_FALSE(F->HasAnyFunctionFlags(FUNC_BlueprintPure | FUNC_Static));
		EXPECT_EQ(F->GetReturnProperty(), nullptr);
		ASSERT_EQ(F->NumParms(), (int32)Functions[I].second.size());
		for (int32 P = 0; P < F->NumParms(); ++P) EXPECT_EQ(F->GetOwnProperties()[P]->GetName(), FString(Functions[I].second[P]));
	}
}

// Tables without assets are ready at once and register nothing; a table
// without rows leaves the counts alone; a table of another row structure
// gives no step; a derived row structure is read like the programme's.
TEST_F(SequencerTest, TablesWithoutAssetsOrRows)
{
	Boot(FShowSetup());
	// Begin-play sets the music up again once it has been stopped.
	ASSERT_TRUE(GameInstance->bMusicPlaying);
	GameInstance->StopMusic();
	ASSERT_FALSE(GameInstance->bMusicInit);
	// With no table set there is no programme to read, which leaves the music set-up as the
	// visible effect of begin-play.
	Spawn(nullptr);
	EXPECT_TRUE(GameInstance->bMusicInit);
	struct FCase
	{
		const char* What;
		std::string Rows;
		UScriptStruct* RowStruct;
		int32 Steps;
		bool bReady;
		int32 AssetCount;
		int32 AssetsLoaded;
	};
	const FCase Cases[] = {
		{"rows without assets", "Q,2,1,Quit,,\nP,2,2,PlaySequence,,\nL,2,3,LoadLevel,,\n", FquilvaneSequenceData::StaticStruct(), 3, true, 0, 0},
		{"no rows", "", FquilvaneSequenceData::StaticStruct(), 0, false, 5, 3},
		{"another row structure", "Q,2,1,Quit,,\n", FSequencerTestOtherRow::StaticStruct(), 0, true, 0, 0},
		{"derived row structure", "Q,2,1,Quit,,\nN,3,1,None,,\n", FSequencerTestDerivedRow::StaticStruct(), 2, true, 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		UDataTable* Table = MakeTable(Case.Rows, Case.RowStruct);
		const int32 Triggers = NumTriggers();
		const int64 From = Frame() + 1;
		ADemoSequencer* S = Spawn([&](ADemoSequencer* Seq) {
			// Counts of 5 and 3 that no table here could produce show who writes them: the table
			// without rows must leave them as they are and the sequencer unready, while the other
			// tables reset both to 0.
			Seq->DemoSequence = Table;
			Seq->AssetCount = 5;
			Seq->AssetsLoaded = 3;
		});
		// Decided inside begin-play, with no load outstanding.
		EXPECT_EQ(S->bReadyForDemo, Case.bReady);
		EXPECT_EQ(S->DemoActions.Num(), Case.Steps);
		EXPECT_EQ(S->AssetCount, Case.AssetCount);
		EXPECT_EQ(S->AssetsLoaded, Case.AssetsLoaded);
		// 130 frames are more than two bars at tempo 240, time enough for a late load, a message
		// or a trigger that should not exist to show itself.
		Tick(130);
		EXPECT_EQ(S->bReadyForDemo, Case.bReady);
		EXPECT_EQ(NumTriggers(), Triggers) << "no trigger, the Quit row's neither";
		EXPECT_TRUE(Named("QuitRequested").empty());
		EXPECT_TRUE(MessageKeys(From).empty());
	}
	UDataTable* Table = MakeTable("First,2,1,Quit,,\nSecond,3,4,None,,\n", FSequencerTestDerivedRow::StaticStruct());
	ADemoSequencer* S = SpawnWith(Table);
	ASSERT_EQ(S->DemoActions.Num(), 2);
	EXPECT_EQ(S->DemoActions[1].RowName, FName("Second"));
	EXPECT_EQ(S->DemoActions[1].Bar, 3);
	EXPECT_EQ(S->DemoActions[1].Beat, 4);
	EXPECT_EQ(S->DemoActions[1].Action, EAction::None);
	EXPECT_FALSE(S->DemoActions[1].bLoaded);
}

// Three rows, the middle one without an asset: two loads; the first
// completion leaves the sequencer loading, the second makes it ready. The
// players have the listed settings and are not started.
TEST_F(SequencerTest, LoadsCountOnlyRowsWithAssetsAndMakeUnstartedPlayers)
{
	Boot(FShowSetup());
	UDataTable* Table = MakeTable("A,2,1,PlaySequence,/Game/Sequences/LS_A.LS_A,\nGap,3,1,Quit,,\nC,2,2,PlaySequenceLoop,/Game/Sequences/LS_C,\n");
	const int32 Triggers = NumTriggers();
	const int32 Pending = PendingLoads();
	// Declared before the listener and null until SpawnWith returns, so events raised during the
	// spawn itself are passed over.
	ADemoSequencer* S = nullptr;
	std::vector<std::pair<int32, bool>> AtEachPlayer;
	OnTrace = [&](const FJson& J) {
		if (S && J.value("event", "") == "ActorSpawned" && J["class"] == "LevelSequenceActor") AtEachPlayer.push_back({S->AssetsLoaded, S->bReadyForDemo});
	};
	S = SpawnWith(Table);
	// Two requests for three rows: Gap has no asset path and asks for nothing.
	EXPECT_EQ(PendingLoads(), Pending + 2);
	ASSERT_EQ(S->DemoActions.Num(), 3);
	const char* Names[] = {"A", "Gap", "C"};
	for (int32 I = 0; I < 3; ++I)
	{
		EXPECT_EQ(S->DemoActions[I].RowName, FName(Names[I]));
		EXPECT_FALSE(S->DemoActions[I].bLoaded);
		EXPECT_EQ(S->DemoActions[I].ReferenceObject, nullptr);
	}
	// The table gave only the package path /Game/Sequences/LS_C; the object name is filled in from
	// the package's last part.
	EXPECT_EQ(S->DemoActions[2].AssetPath.ToString(), FString("/Game/Sequences/LS_C.LS_C"));
	EXPECT_EQ(S->AssetCount, 2);
	EXPECT_EQ(S->AssetsLoaded, 0);
	EXPECT_FALSE(S->bReadyForDemo);

	ASSERT_TRUE(TickUntilReady(S));
	OnTrace = nullptr;
	// A player is made before its load is counted, so the first sees 0 loaded and the second sees
	// 1, and at neither moment is the sequencer ready. The pairs hold in whichever order the two
	// files arrive, because both rows make a player.
	EXPECT_EQ(AtEachPlayer, (std::vector<std::pair<int32, bool>>{{0, false}, {1, false}}));
	EXPECT_EQ(S->AssetsLoaded, 2);
	EXPECT_TRUE(S->DemoActions[0].bLoaded);
	EXPECT_FALSE(S->DemoActions[1].bLoaded);
	EXPECT_TRUE(S->DemoActions[2].bLoaded);
	EXPECT_EQ(S->DemoActions[0].ReferenceObject, FindObject<ULevelSequence>(nullptr, "/Game/Sequences/LS_A.LS_A"));
	EXPECT_EQ(S->DemoActions[1].LevelSequencePlayer, nullptr);
	// The Quit row has no asset but still gets its trigger, at the same time as the others:
	// registration waits for the last load and then walks the whole list.
	EXPECT_EQ(NumTriggers(), Triggers + 3) << "two plays and the quit";

	// SpawnWith left the blank sequence off, so its player is made here to compare its settings
	// with those of the steps' players.
	S->PlayBlankSequence();
	struct FPlayer
	{
		ULevelSequencePlayer* Player;
		int32 LoopCount;
	};
	// A loop count of 0 plays once and -1 repeats without end. The blank sequence has to fill the
	// time until the first play step, so it loops as well.
	const FPlayer Players[] = {{S->DemoActions[0].LevelSequencePlayer, 0}, {S->DemoActions[2].LevelSequencePlayer, -1}, {S->BlankSequencePlayer, -1}};
	for (const FPlayer& P : Players)
	{
		ASSERT_NE(P.Player, nullptr);
		const FMovieSceneSequencePlaybackSettings& Settings = P.Player->GetPlaybackSettings();
		EXPECT_EQ(Settings.LoopCount, P.LoopCount);
		EXPECT_FALSE(Settings.bAutoPlay);
		EXPECT_EQ(Settings.PlayRate, 1.0f);
		EXPECT_EQ(Settings.StartTime, 0.0f);
		EXPECT_FALSE(Settings.bPauseAtEnd);
		EXPECT_TRUE(Settings.bInheritTickIntervalFromOwner);
		EXPECT_EQ(Settings.TickInterval.TickIntervalSeconds, 0.0f);
		EXPECT_EQ(Settings.TickInterval.EvaluationBudgetMicroseconds, 0);
		EXPECT_FALSE(Settings.TickInterval.bTickWhenPaused);
		EXPECT_TRUE(Settings.TickInterval.bAllowRounding);
		EXPECT_FALSE(Settings.bRandomStartTime || Settings.bDisableMovementInput || Settings.bDisableLookAtInput || Settings.bHidePlayer ||
		             Settings.bHideHud || Settings.bDisableCameraCuts || Settings.bDynamicWeighting);
		EXPECT_EQ(Settings.FinishCompletionStateOverride, EMovieSceneCompletionModeOverride::None);
	}
	EXPECT_FALSE(Players[0].Player->IsPlaying());
	EXPECT_FALSE(Players[1].Player->IsPlaying());
	EXPECT_TRUE(Players[2].Player->IsPlaying()) << "the blank sequence is started";
	EXPECT_EQ(Players[0].Player->GetSequence()->GetName(), FString("LS_A"));
}

// Two rows naming one asset make two requests, and a load that fails is
// counted like one that succeeds: together they complete the programme.
TEST_F(SequencerTest, EveryRequestIsCountedAlsoForOneAssetAndForAFailedLoad)
{
	Boot(FShowSetup());
	UDataTable* Table = MakeTable("A1,2,1,PlaySequence,/Game/Sequences/LS_B.LS_B,\nA2,2,2,PlaySequenceLoop,/Game/Sequences/LS_B.LS_B,\n"
	                              "Lost,2,3,PlaySequence,/Game/Sequences/LS_Missing.LS_Missing,\n");
	const int32 Pending = PendingLoads();
	const int32 Triggers = NumTriggers();
	ADemoSequencer* S = SpawnWith(Table);
	// Requests are not merged by path: three rows make three requests although only two different
	// assets are named.
	EXPECT_EQ(PendingLoads(), Pending + 3);
	EXPECT_EQ(S->AssetCount, 3);
	ASSERT_TRUE(TickUntilReady(S));
	EXPECT_EQ(S->AssetsLoaded, 3);
	EXPECT_EQ(PendingLoads(), Pending);
	const FdemoSequenceAction& A1 = S->DemoActions[0];
	const FdemoSequenceAction& A2 = S->DemoActions[1];
	const FdemoSequenceAction& Lost = S->DemoActions[2];
	ASSERT_NE(A1.ReferenceObject, nullptr);
	EXPECT_EQ(A1.ReferenceObject, A2.ReferenceObject);
	ASSERT_TRUE(A1.LevelSequencePlayer && A2.LevelSequencePlayer);
	// The asset is shared but each step has its own player, so stopping one step leaves the other
	// alone.
	EXPECT_NE(A1.LevelSequencePlayer, A2.LevelSequencePlayer);
	// bLoaded says that the request has completed, not that there is an asset. Code that needs the
	// asset must look at ReferenceObject, which stays null here.
	EXPECT_TRUE(Lost.bLoaded);
	EXPECT_EQ(Lost.ReferenceObject, nullptr);
	EXPECT_EQ(Lost.LevelSequencePlayer, nullptr);
	EXPECT_EQ(NumTriggers(), Triggers + 2) << "the failed play step gets no trigger";
	EXPECT_GE(Log.Count(ELogVerbosity::Warning, {"LS_Missing"}), 1);
}

// A second InitDemoActions appends behind the existing steps, recounts from
// its own table, resets the loads and, at its last load, registers every step again.
TEST_F(SequencerTest, SecondInitDemoActionsAppendsAndRecounts)
{
	Boot(FShowSetup());
	// Quit stands in bar 9, 480 frames after the clock's start at tempo 240. The waits below allow
	// at most 240 frames, so the engine is not told to exit in the middle of the test.
	ADemoSequencer* S = SpawnWith(MakeTable("A,2,1,PlaySequence,/Game/Sequences/LS_A.LS_A,\nQ,9,1,Quit,,\n"));
	ASSERT_TRUE(TickUntilReady(S));
	const int32 Triggers = NumTriggers();
	ULevelSequencePlayer* FirstPlayer = S->DemoActions[0].LevelSequencePlayer;
	ASSERT_NE(FirstPlayer, nullptr);

	S->InitDemoActions(MakeTable("B,3,1,PlaySequenceLoop,/Game/Sequences/LS_B.LS_B,\nNoAsset,4,1,None,,\nC,3,2,PlaySequence,/Game/Sequences/LS_C.LS_C,\n"));
	// The list is now A, Q, B, NoAsset, C, which gives the indices 2, 3 and 4 used below.
	ASSERT_EQ(S->DemoActions.Num(), 5);
	EXPECT_EQ(S->DemoActions[0].RowName, FName("A"));
	EXPECT_EQ(S->DemoActions[2].RowName, FName("B"));
	EXPECT_EQ(S->DemoActions[4].RowName, FName("C"));
	EXPECT_EQ(S->AssetCount, 2);
	EXPECT_EQ(S->AssetsLoaded, 0);
	EXPECT_TRUE(S->bReadyForDemo) << "InitDemoActions does not clear the ready state";

	// TickUntilReady would return at once, because the ready flag still stands from the first
	// programme. The load count is the sign that the second one has finished.
	ASSERT_TRUE(TickUntil([&] { return S->AssetsLoaded == 2; }, 120));
	EXPECT_EQ(S->DemoActions[0].LevelSequencePlayer, FirstPlayer);
	EXPECT_EQ(S->DemoActions[2].ReferenceObject->GetName(), FString("LS_B"));
	EXPECT_EQ(S->DemoActions[4].ReferenceObject->GetName(), FString("LS_C"));
	EXPECT_FALSE(S->DemoActions[3].bLoaded);
	// NoAsset has the action None and gets no trigger. A and Q are registered a second time on top
	// of their first triggers, so both copies are now in the list.
	EXPECT_EQ(NumTriggers(), Triggers + 4) << "A, Q, B and C again";
	int32 Ready = 0;
	// Message 252 is the ready message; it is given once for each completed programme.
	for (const FJson& J : Named("OnScreenMessage")) Ready += J["key"] == 252;
	EXPECT_EQ(Ready, 2);
}

// The follow-ups of the last load, as the flags say, and the messages with
// their keys, texts and looks in order.
TEST_F(SequencerTest, FollowUpsOfTheLastLoad)
{
	Boot(FShowSetup());
	struct FCase
	{
		bool bCompile, bHide, bRemove;
		std::vector<int64> Keys;
	};
	// The keys also fix the order of the follow-ups: shaders compiled, levels hidden, loading
	// screen removed, ready. Each level has a key of its own, counted up from 1025, so that one
	// message does not replace another.
	const FCase Cases[] = {
		{true, true, true, {245, 1025, 1026, 1027, 248, 252}},
		{false, false, false, {252}},
		{false, true, false, {1025, 1026, 1027, 252}},
		{true, false, true, {245, 248, 252}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(::testing::Message() << Case.bCompile << Case.bHide << Case.bRemove);
		// An earlier case may have hidden the levels. They are asked to be visible again, and the
		// tick below applies it, so that each case starts from the same state.
		for (const TObjectPtr<ULevelStreaming>& L : World_->GetStreamingLevels()) L->SetShouldBeVisible(true);
		GameInstance->LoadingScreenWidget = USequencerTestLoadingWidget::StaticClass();
		GameInstance->ShowLoadingScreen();
		Tick(1);
		ASSERT_TRUE(GameInstance->LoadingScreenSlateWidget.IsValid());
		const int32 Triggers = NumTriggers();
		const int64 From = Frame() + 1;
		ADemoSequencer* S = Spawn([&](ADemoSequencer* Seq) {
			Seq->DemoSequence = MakeTable("P,2,1,PlaySequence,/Game/Sequences/LS_A.LS_A,\n");
			Seq->bCompileshadersAfterLoad = Case.bCompile;
			Seq->bHideLevelsAfterCompile = Case.bHide;
			Seq->bHideLoadingScreenAfterLoadAndCompile = Case.bRemove;
		});
		ASSERT_TRUE(TickUntilReady(S));
		EXPECT_EQ(NumTriggers(), Triggers + 1);
		EXPECT_EQ(MessageKeys(From), Case.Keys);
		EXPECT_EQ(Named("ShaderCompileRequested", From).size(), Case.bCompile ? 1u : 0u);
		EXPECT_EQ(GameInstance->LoadingScreenSlateWidget.IsValid(), !Case.bRemove);
		// Hiding only sets a wish on the streaming level; the next frame carries it out, so
		// visibility is read after one more tick.
		Tick(1);
		for (const TObjectPtr<ULevelStreaming>& L : World_->GetStreamingLevels()) EXPECT_EQ(L->IsLevelVisible(), !Case.bHide);
	}

	// The look of every message.
	const std::pair<int64, const char*> Texts[] = {{245, "Shaders compiled"},
	                                              {248, "Loading screen removed"},
	                                              {252, "Ready for demo"},
	                                              {1025, "Hiding sub level: /Game/Maps/L_SubA"},
	                                              {1026, "Hiding sub level: /Game/Maps/L_SubB"},
	                                              {1027, "Hiding sub level: /Game/Maps/L_SubC"}};
	// This sequencer has no table and serves only to raise message 250. The messages in Texts were
	// left by the cases above, those of the levels by the third case, and are still held because
	// each is displayed for ten seconds.
	Spawn([&](ADemoSequencer* Seq) {
		Seq->bStartWithBlankSequence = true;
		Seq->BlankSequence = LoadObject<ULevelSequence>(nullptr, "/Game/Sequences/LS_Blank.LS_Blank");
	});
	for (const auto& [Key, Text] : Texts)
	{
		SCOPED_TRACE(Key);
		const UEngine::FScreenMessageString* M = GEngine->FindOnScreenDebugMessage((uint64)Key);
		ASSERT_NE(M, nullptr);
		EXPECT_EQ(M->ScreenMessage, FString(Text));
		EXPECT_EQ(M->TimeToDisplay, 10.0f);
		EXPECT_EQ(M->DisplayColor, FColor(0, 0, 255, 255));
		EXPECT_TRUE(M->bNewerOnTop);
		EXPECT_EQ(M->TextScale, FVector2D(1.0, 1.0));
	}
	const UEngine::FScreenMessageString* Blank = GEngine->FindOnScreenDebugMessage(250);
	ASSERT_NE(Blank, nullptr);
	EXPECT_EQ(Blank->ScreenMessage, FString("Play blank sequence initiated"));
	EXPECT_EQ(Blank->TimeToDisplay, 10.0f);
	EXPECT_EQ(Blank->DisplayColor, FColor(0, 0, 255, 255));
	// Message 250 is given also without a blank sequence.
	GEngine->ClearOnScreenDebugMessages();
	// The messages were cleared just before, so a 250 left by the previous sequencer cannot
	// satisfy the check.
	Spawn([](ADemoSequencer* Seq) { Seq->bStartWithBlankSequence = true; });
	EXPECT_TRUE(GEngine->OnScreenDebugMessageExists(250));
}

// The three follow-up flags keep their default true here, yet of their messages none appears:
// compiling, hiding and removing all need the framework's game instance. One message tells that it
// was not found, and loading and making players go on as usual.
TEST_F(SequencerTest, WithoutAFrameworkGameInstanceOnlyReadyFollows)
{
	FShowSetup Setup;
	Setup.bFrameworkInstance = false;
	Boot(Setup);
	EXPECT_TRUE(Named("ClockCreated").empty());
	const int64 From = Frame() + 1;
	ADemoSequencer* S = SpawnWith(MakeTable("P,2,1,PlaySequence,/Game/Sequences/LS_A.LS_A,\n"));
	ASSERT_TRUE(TickUntilReady(S));
	EXPECT_EQ(MessageKeys(From), (std::vector<int64>{241, 252}));
	EXPECT_EQ(GEngine->FindOnScreenDebugMessage(241)->ScreenMessage, FString("Couldn't locate Demo Game Instance"));
	EXPECT_TRUE(Named("ShaderCompileRequested").empty());
	EXPECT_TRUE(Named("ClockCreated").empty()) << "no music clock without the framework's game instance";
	ASSERT_NE(S->DemoActions[0].LevelSequencePlayer, nullptr);
	// A hide request would take effect within these frames, so visible levels afterwards mean that
	// none was made.
	Tick(2);
	for (const TObjectPtr<ULevelStreaming>& L : World_->GetStreamingLevels()) EXPECT_TRUE(L->IsLevelVisible());
}

// Stops before plays on one beat, a stop that matches two steps (two
// sequencer calls with the same row name) stops both, and the blank player
// stops at the first play.
TEST_F(SequencerTest, StepsOnOneBeatRunInListOrderAndAStopStopsEveryMatch)
{
	Boot(FShowSetup());
	// The first programme puts a step named Loop on LS_A and starts the blank sequence. The second
	// adds another Loop on LS_B, so the StopSequence row naming Loop matches two steps.
	ADemoSequencer* S = SpawnWith(MakeTable("Loop,2,1,PlaySequenceLoop,/Game/Sequences/LS_A.LS_A,\n"), true);
	ASSERT_TRUE(TickUntilReady(S));
	S->InitDemoActions(MakeTable("Loop,2,1,PlaySequenceLoop,/Game/Sequences/LS_B.LS_B,\nStopLoop,3,1,StopSequence,,Loop\n"
	                             "Next,3,1,PlaySequence,/Game/Sequences/LS_C.LS_C,\n"));
	const int32 Before = NumTriggers();
	ASSERT_TRUE(TickUntil([&] { return S->AssetsLoaded == 2; }, 120));
	int32 AtStop = 0;
	const TArray<FMusicTriggerEvent>& Triggers = GameInstance->GetMusicTriggers();
	for (int32 I = Before; I < Triggers.Num(); ++I) AtStop += Triggers[I].Bar == 3 && Triggers[I].Beat == 1;
	// A stop row registers one trigger for each step it matches, here the two named Loop, and Next
	// adds the third.
	EXPECT_EQ(AtStop, 3) << "two stops and the play";
	EXPECT_TRUE(S->DemoActions[2].NativeCallback.IsBound());
	// The second registration must also come before bar 2, or the check of that beat would miss
	// the play of LS_B.
	ASSERT_LT(BeatFrame(2, 1), 0) << "registered before the beat";

	ASSERT_TRUE(TickUntilBeat(3, 1));
	// The first Loop was registered by both programmes and fires twice on this beat. Its second
	// firing finds LS_A already playing and the blank player already stopped, so neither appears
	// again.
	EXPECT_EQ(ActionsInFrame(BeatFrame(2, 1)),
	          (std::vector<std::string>{"SequenceStop:LS_Blank", "SequencePlay:LS_A", "SequencePlay:LS_B"}));
	// Triggers on the same beat run in the order of registration, and StopLoop stands before Next
	// in the table, so both stops come ahead of the play.
	EXPECT_EQ(ActionsInFrame(BeatFrame(3, 1)), (std::vector<std::string>{"SequenceStop:LS_A", "SequenceStop:LS_B", "SequencePlay:LS_C"}));
	EXPECT_FALSE(S->DemoActions[0].LevelSequencePlayer->IsPlaying());
	EXPECT_FALSE(S->DemoActions[1].LevelSequencePlayer->IsPlaying());
	EXPECT_TRUE(S->DemoActions[3].LevelSequencePlayer->IsPlaying());
}

// A play step holds the blank player of the moment it was registered: a later
// blank player goes on playing when the step fires.
TEST_F(SequencerTest, APlayStepStopsTheBlankPlayerItWasRegisteredWith)
{
	Boot(FShowSetup());
	ADemoSequencer* S = SpawnWith(MakeTable("P,2,1,PlaySequence,/Game/Sequences/LS_A.LS_A,\n"), true);
	ULevelSequencePlayer* First = S->BlankSequencePlayer;
	ASSERT_TRUE(First && First->IsPlaying());
	ASSERT_TRUE(TickUntilReady(S));
	// Called after the step was registered, so the trigger already holds First. Calling it before
	// the sequencer was ready would bind the step to the new player instead.
	S->PlayBlankSequence();
	ULevelSequencePlayer* Second = S->BlankSequencePlayer;
	ASSERT_NE(Second, First);
	// PlayBlankSequence makes a new player without stopping the old one, so two blank players run
	// side by side until the step fires.
	EXPECT_TRUE(First->IsPlaying()) << "replaced, not stopped";
	ASSERT_TRUE(TickUntilBeat(2, 1));
	EXPECT_FALSE(First->IsPlaying());
	EXPECT_TRUE(Second->IsPlaying());
	EXPECT_TRUE(S->DemoActions[0].LevelSequencePlayer->IsPlaying());
}

TEST_F(SequencerTest, HideAllLevelsHidesEveryStreamingLevelWithItsOwnMessage)
{
	Boot(FShowSetup());
	ADemoSequencer* S = Spawn(nullptr);
	// An empty entry is skipped and takes no key.
	World_->StreamingLevels.Insert(nullptr, 1);
	const int64 From = Frame() + 1;
	// Moves the frame counter up to From. Messages written in the current frame would be left out
	// by MessageKeys(From).
	Tick(1);
	S->HideAllLevels();
	// The list now has four entries with an empty one at index 1, yet the keys run on without a
	// gap: L_SubC, at index 3, gets 1027 and not 1028.
	EXPECT_EQ(MessageKeys(From), (std::vector<int64>{1025, 1026, 1027}));
	EXPECT_EQ(GEngine->FindOnScreenDebugMessage(1026)->ScreenMessage, FString("Hiding sub level: /Game/Maps/L_SubB"));
	Tick(1);
	for (const TObjectPtr<ULevelStreaming>& L : World_->GetStreamingLevels())
		EXPECT_TRUE(!L || !L->IsLevelVisible());
	EXPECT_EQ(Named("StreamingLevelVisibility", From).size(), 3u);

	// L_Other has no streaming levels, so the same call must give no message. World_ still points
	// at the old world and is not used from here on.
	ASSERT_TRUE(Harness->OpenMap("/Game/Maps/L_Other"));
	GEngine->ClearOnScreenDebugMessages();
	const int64 Other = Frame() + 1;
	Spawn(nullptr)->HideAllLevels();
	Tick(1);
	EXPECT_TRUE(MessageKeys(Other).empty());
}

// InitMusicHooks twice gives every step two triggers, and each fires once; a
// hide-level step whose map is not streamed here fires and does nothing.
TEST_F(SequencerTest, EachRegistrationIsATriggerOfItsOwn)
{
	Boot(FShowSetup());
	ADemoSequencer* S = SpawnWith(MakeTable("Show,2,1,LoadLevel,/Game/Maps/L_SubA.L_SubA,\nElsewhere,2,2,HideLevel,/Game/Maps/L_Other.L_Other,\n"));
	const int32 Before = NumTriggers();
	ASSERT_TRUE(TickUntilReady(S));
	// The asset itself did load. What makes the step do nothing is that no streaming level of this
	// world refers to it.
	ASSERT_NE(S->DemoActions[1].ReferenceObject, nullptr);
	EXPECT_EQ(NumTriggers(), Before + 2);
	S->InitMusicHooks();
	EXPECT_EQ(NumTriggers(), Before + 4);
	// Lets the hiding that followed the last load take effect, so that the Show step has something
	// to change.
	Tick(1);
	ULevelStreaming* SubA = UGameplayStatics::GetStreamingLevel(World_, FName("L_SubA"));
	ASSERT_FALSE(SubA->IsLevelVisible()) << "hidden after the last load";

	// Waits one beat beyond the Hide step at beat 2, so the frames of both steps are complete in
	// the trace.
	ASSERT_TRUE(TickUntilBeat(2, 3));
	const int64 ShowFrame = BeatFrame(2, 1);
	int32 ShowMessages = 0;
	for (const FJson& J : Named("OnScreenMessage", ShowFrame))
		if (J["frame"] == ShowFrame && J["key"] == 8325)
		{
			++ShowMessages;
			EXPECT_EQ(J["text"], "Setting visible Level: L_SubA");
		}
	EXPECT_EQ(ShowMessages, 2) << "both copies fired";
	// Both copies give their message, but the second asks for a state that is already wanted, so
	// the level changes only once.
	EXPECT_EQ(ActionsInFrame(ShowFrame), (std::vector<std::string>{"StreamingLevelVisibility:/Game/Maps/L_SubA=1"}));
	EXPECT_TRUE(SubA->IsLevelVisible());
	const TArray<FMusicTriggerEvent>& Triggers = GameInstance->GetMusicTriggers();
	for (int32 I = Before; I < Triggers.Num(); ++I)
	{
		EXPECT_TRUE(Triggers[I].bTriggered);
		EXPECT_TRUE(Triggers[I].bTriggerOnce);
		// The sequencer binds the native callback of a trigger; the scripted event stays empty.
		EXPECT_FALSE(Triggers[I].EventFunction.IsBound());
	}
	const int64 HideFrame = BeatFrame(2, 2);
	EXPECT_TRUE(ActionsInFrame(HideFrame).empty());
	for (const FJson& J : Named("OnScreenMessage", HideFrame)) EXPECT_NE(J["key"], 8325);
}

// A completion for a sequencer that is gone, or for a step that is no longer
// in the list, changes nothing.
TEST_F(SequencerTest, LateCompletionsChangeNothing)
{
	Boot(FShowSetup());
	const int32 Triggers = NumTriggers();
	const int32 Pending = PendingLoads();
	const char* Rows = "A,2,1,PlaySequence,/Game/Sequences/LS_A.LS_A,\nQ,3,1,Quit,,\nB,2,2,PlaySequence,/Game/Sequences/LS_B.LS_B,\n";

	ADemoSequencer* Destroyed = SpawnWith(MakeTable(Rows));
	ADemoSequencer* Emptied = SpawnWith(MakeTable(Rows));
	// Two rows with assets in each of the two programmes make four requests; the Quit rows make
	// none.
	ASSERT_EQ(PendingLoads(), Pending + 4);
	const int64 From = Frame() + 1;
	TWeakObjectPtr<ADemoSequencer> Weak(Destroyed);
	Destroyed->Destroy();
	// Destroy only marks the actor. Collecting here makes sure that the object is gone before the
	// completions arrive, so they meet a dead target and not a marked one.
	CollectGarbage();
	EXPECT_FALSE(Weak.IsValid());
	// This sequencer lives on but has lost its steps, the second way in which a completion can
	// find nothing to fill in.
	Emptied->DemoActions.Empty();

	// The requests still run to their end although nobody can use the results, so the count falls
	// back to its starting value and shows that all completions were delivered.
	ASSERT_TRUE(TickUntil([&] { return PendingLoads() == Pending; }, 120));
	Tick(2);
	EXPECT_EQ(Emptied->AssetsLoaded, 0);
	EXPECT_FALSE(Emptied->bReadyForDemo);
	EXPECT_TRUE(Emptied->DemoActions.IsEmpty());
	EXPECT_EQ(NumTriggers(), Triggers);
	EXPECT_TRUE(Named("ActorSpawned", From).empty()) << "no player was made";
	EXPECT_TRUE(MessageKeys(From).empty());
}

// The triggers outlive the sequencer and its players (here across a level
// change); firing them then touches nothing.
TEST_F(SequencerTest, ClosuresDoNothingOnceTheirTargetsAreGone)
{
	Boot(FShowSetup());
	const int32 Before = NumTriggers();
	// The first step is in bar 4, 180 frames after the clock's start, so the test can call the
	// callbacks itself before the clock gets to them.
	ADemoSequencer* S = SpawnWith(MakeTable("P,4,1,PlaySequence,/Game/Sequences/LS_A.LS_A,\nStop,5,1,StopSequence,,P\n"
	                                        "Show,6,1,LoadLevel,/Game/Maps/L_SubA.L_SubA,\nHide,6,2,HideLevel,/Game/Maps/L_SubB.L_SubB,\nEnd,7,1,Quit,,\n"),
	                              true);
	ASSERT_TRUE(TickUntilReady(S));
	ASSERT_EQ(NumTriggers(), Before + 5);
	std::vector<FSimpleDelegate> Callbacks;
	// Copies of the delegates are kept, in registration order P, Stop, Show, Hide, End, so they
	// can be run by hand without the clock.
	for (int32 I = Before; I < NumTriggers(); ++I) Callbacks.push_back(GameInstance->GetMusicTriggers()[I].NativeCallback);
	TWeakObjectPtr<ADemoSequencer> Weak(S);
	TWeakObjectPtr<ULevelSequencePlayer> Player(S->DemoActions[0].LevelSequencePlayer);

	// While their targets live, the callbacks act (all but the quit).
	Tick(1);
	Trace.clear();
	// Stops before index 4, the Quit callback, which would ask the engine to exit and end the rest
	// of the test.
	for (int32 I = 0; I < 4; ++I) Callbacks[I].Execute();
	Tick(1);
	// Hide acts on L_SubB, which is hidden already, so it leaves no visibility event. Its message
	// is still given, which is why key 8325 appears twice below.
	EXPECT_EQ(AllActions(), (std::vector<std::string>{"SequenceStop:LS_Blank", "SequencePlay:LS_A", "SequenceStop:LS_A",
	                                                  "StreamingLevelVisibility:/Game/Maps/L_SubA=1"}));
	EXPECT_EQ(MessageKeys(), (std::vector<int64>{8325, 8325}));

	ASSERT_TRUE(Harness->OpenMap("/Game/Maps/L_Other"));
	CollectGarbage();
	// With true the weak pointer also counts objects that are only marked for destruction, so
	// false means that the object has really been collected.
	ASSERT_FALSE(Weak.IsValid(true));
	ASSERT_FALSE(Player.IsValid(true));
	EXPECT_EQ(NumTriggers(), Before + 5) << "the game instance keeps them";
	Trace.clear();
	for (FSimpleDelegate& Callback : Callbacks)
	{
		// The delegates remain bound although their targets are gone. Execute therefore runs each
		// closure, and the closure itself has to notice the loss, the Quit one included.
		ASSERT_TRUE(Callback.IsBound());
		Callback.Execute();
	}
	Tick(1);
	EXPECT_TRUE(AllActions().empty());
	EXPECT_TRUE(MessageKeys().empty());
	EXPECT_FALSE(Harness->IsExitRequested());
}

// ---------------------------------------------------------------------------
// Timing: every step acts in the frame in which the clock delivers its bar and beat.

class SequencerTimingTest : public SequencerTest
{
protected:
	// A multiset keeps duplicates, so an action that happens twice does not pass for one, but it
	// ignores the order within a frame. The frames are gathered in a set first, because
	// ActionsInFrame returns a whole frame at once and must be asked once for each.
	std::multiset<std::pair<int64, std::string>> ActionsAfter(int64 Frame, bool bSkipHideAll) const
	{
		std::multiset<std::pair<int64, std::string>> Out;
		std::set<int64> Frames;
		for (const FJson& J : Trace)
			if (J.value("frame", (int64)-1) > Frame) Frames.insert(J["frame"].get<int64>());
		for (int64 F : Frames)
			for (const std::string& A : ActionsInFrame(F))
			{
				// The levels hidden after the last load are applied in the next frame.
				if (bSkipHideAll && F == Frame + 1 && A.rfind("StreamingLevelVisibility:", 0) == 0 && A.back() == '0') continue;
				Out.insert({F, A});
			}
		return Out;
	}

	// Reads the programme from the sequencer's table and checks every step
	// against the trace: it acted in its beat's frame, and no action
	// happened in any other frame once the programme was ready. Holds for any
	// programme whose steps each change something (no play of a playing
	// sequence, no stop of a stopped one, no show of a shown level).
	void ExpectEveryStepOnItsBeat(const ADemoSequencer* S) const
	{
		const UDataTable* Table = S->DemoSequence;
		ASSERT_NE(Table, nullptr);
		int64 Ready = -1;
		for (const FJson& J : Named("OnScreenMessage"))
			if (J["key"] == 252) Ready = J["frame"].get<int64>();
		ASSERT_GE(Ready, 0) << "the programme never became ready";

		std::multiset<std::pair<int64, std::string>> Expected;
		int64 FirstPlay = -1;
		int32 Acting = 0;
		// Each row is turned into the labels it should leave in the trace. StopIntro, for example,
		// names the row Intro, whose player holds LS_A, so it expects "SequenceStop:LS_A" in the
		// frame of its own bar and beat.
		for (const FName& Name : Table->GetRowNames())
		{
			const FquilvaneSequenceData* Row = Table->FindRow<FquilvaneSequenceData>(Name, "timing check", false);
			ASSERT_NE(Row, nullptr);
			const FdemoSequenceAction* Step = nullptr;
			for (const FdemoSequenceAction& A : S->DemoActions)
				if (A.RowName == Name) { Step = &A; break; }
			ASSERT_NE(Step, nullptr) << *Name.ToString();
			const int64 F = BeatFrame(Row->Bar, Row->Beat);
			std::vector<std::string> Labels;
			switch (Row->Action)
			{
			case EAction::PlaySequence:
			case EAction::PlaySequenceLoop:
				// A failed load leaves no asset, so the step has no trigger, adds no label and
				// does not count as the first play either.
				if (!Step->ReferenceObject) break;
				// The earliest beat is sought rather than the first row, because rows need not
				// stand in the order of their bars.
				if (FirstPlay < 0 || F < FirstPlay) FirstPlay = F;
				if (Cast<ULevelSequence>(Step->ReferenceObject)) Labels.push_back("SequencePlay:" + std::string(*Step->ReferenceObject->GetName()));
				break;
			case EAction::StopSequence:
				for (const FdemoSequenceAction& Q : S->DemoActions)
					if (Q.RowName == Row->ReferenceRow && Q.LevelSequencePlayer)
						Labels.push_back("SequenceStop:" + std::string(*Q.LevelSequencePlayer->GetSequence()->GetName()));
				break;
			case EAction::LoadLevel:
			case EAction::HideLevel:
				if (!Step->ReferenceObject) break;
				// The lookup gives null for a map that is not streamed in this world; the row then
				// expects nothing.
				if (ULevelStreaming* L = UGameplayStatics::GetStreamingLevel(S, FName(Step->ReferenceObject->GetName())))
					Labels.push_back("StreamingLevelVisibility:" + std::string(*L->GetWorldAssetPackageName()) +
					                 (Row->Action == EAction::LoadLevel ? "=1" : "=0"));
				break;
			case EAction::Quit: Labels.push_back("QuitRequested"); break;
			default: break;
			}
			// Rows without an effect are dropped before the beat is checked, so they do not
			// require that their beat was ever delivered.
			if (Labels.empty()) continue;
			++Acting;
			EXPECT_GE(F, 0) << *Name.ToString() << ": its beat never came";
			for (const std::string& L : Labels) Expected.insert({F, L});
		}
		// Each play step stops the blank player, but only the earliest finds it playing, so one
		// stop is expected, in that step's frame.
		if (FirstPlay >= 0 && S->bStartWithBlankSequence && S->BlankSequence)
			Expected.insert({FirstPlay, "SequenceStop:" + std::string(*S->BlankSequence->GetName())});
		// Without an acting step the comparison could hold between two empty sets and prove
		// nothing.
		EXPECT_GE(Acting, 1);
		// Equality works both ways: a step that acted late or not at all fails, and so does an
		// action that no row asked for.
		EXPECT_EQ(ActionsAfter(Ready, S->bHideLevelsAfterCompile), Expected);
	}

	// A programme from the music's bar B on that uses every action that does something.
	static std::string Programme(int32 B)
	{
		// With B = 8 Intro stands at bar 8 beat 2 and Quit at bar 11 beat 2. Nothing, Lost and
		// Elsewhere are there to do nothing. Verse and StopIntro share a beat but act on different
		// sequences, so the result does not depend on which goes first.
		auto Bar = [B](int32 Offset) { return std::to_string(B + Offset); };
		return std::string(Header) +                                                    //
		       "Intro," + Bar(0) + ",2,PlaySequenceLoop,/Game/Sequences/LS_A.LS_A,\n" +  //
		       "ShowA," + Bar(0) + ",4,LoadLevel,/Game/Maps/L_SubA.L_SubA,\n" +        //
		       "Verse," + Bar(1) + ",1,PlaySequence,/Game/Sequences/LS_B.LS_B,\n" +     //
		       "StopIntro," + Bar(1) + ",1,StopSequence,,Intro\n" +                     //
		       "Nothing," + Bar(1) + ",2,None,,\n" +                                    //
		       "ShowB," + Bar(1) + ",3,LoadLevel,/Game/Maps/L_SubB,\n" +               //
		       "HideA," + Bar(2) + ",1,HideLevel,/Game/Maps/L_SubA.L_SubA,\n" +        //
		       "Lost," + Bar(2) + ",2,PlaySequence,/Game/Sequences/LS_Missing.LS_Missing,\n" +
		       "Chorus," + Bar(2) + ",3,PlaySequenceLoop,/Game/Sequences/LS_C.LS_C,\n" +
		       "Elsewhere," + Bar(2) + ",4,HideLevel,/Game/Maps/L_Other.L_Other,\n" +
		       "StopVerse," + Bar(3) + ",1,StopSequence,,Verse\n" +                     //
		       "End," + Bar(3) + ",2,Quit,,\n";
	}

	void RunShow(float Tempo, int32 StartBar)
	{
		FShowSetup Setup;
		Setup.Tempo = Tempo;
		Setup.StartMusicBar = StartBar;
		// Long enough to outlast the show. At tempo 100 from bar 7 a bar is 2.4 seconds and the
		// file 12 bars or 28.8 seconds, while Quit at bar 11 beat 2 lies 24.6 seconds into the
		// music.
		Setup.MusicSeconds = 240.0f / Tempo * (float)(StartBar + 5);
		// The clock's first bar is the music's bar StartBar + 1, the earliest at which a step can
		// act.
		Setup.Programme = Programme(StartBar + 1);
		Boot(Setup);
		ADemoSequencer* S = PlacedSequencer();
		ASSERT_NE(S, nullptr);
		// An upper limit of 60 seconds; the wait ends as soon as Quit has asked for the exit.
		Tick(60 * 60);
		ASSERT_TRUE(Harness->IsExitRequested()) << "the show ends at its Quit step";
		ExpectEveryStepOnItsBeat(S);
		const std::vector<FJson> Sounds = Named("SoundPlay");
		ASSERT_EQ(Sounds.size(), 1u);
		// The music starts StartBar whole bars into the file, so that the sound and the bar
		// numbers agree from the first beat.
		EXPECT_EQ((float)Sounds[0]["startTime"].get<double>(), 240.0f / Tempo * (float)StartBar);
	}
};

TEST_F(SequencerTimingTest, StepsActInTheFramesOfTheirBeats)
{
	// At tempo 137 a beat lasts 3600 / 137 or about 26.3 frames, so beats fall between frames,
	// unlike the 15 whole frames of the default tempo.
	RunShow(137.0f, 0);
}

TEST_F(SequencerTimingTest, StepsActInTheFramesOfTheirBeatsAtTempo100FromBar7)
{
	RunShow(100.0f, 7);
	const std::vector<FJson> Sounds = Named("SoundPlay");
	ASSERT_EQ(Sounds.size(), 1u);
	// The order of the float operations shows here. 240 / 100 rounds to a float slightly above
	// 2.4, and seven times that rounds to 16.800001, whereas 7 * 240 / 100 would give 16.799999.
	// Rearranging the sum in the game instance would fail this test.
	EXPECT_EQ((float)Sounds[0]["startTime"].get<double>(), 16.800001f);
	EXPECT_NE((float)Sounds[0]["startTime"].get<double>(), 16.799999f);
	// The clock's first bar is the music's bar 8.
	const std::vector<FJson> Beats = Named("Beat");
	ASSERT_FALSE(Beats.empty());
	EXPECT_EQ(Beats[0]["bar"], 1);
	EXPECT_EQ(BeatFrame(8, 1), Beats[0]["frame"].get<int64>());
}

// Bad content: each bad row is logged where it is read, and the programme
// still runs as far as its good rows go.
TEST_F(SequencerTimingTest, BadRowsAreLoggedAndTheRestRuns)
{
	FShowSetup Setup;
	Setup.Programme = std::string(Header) +
	                 "Good,2,1,PlaySequence,/Game/Sequences/LS_A.LS_A,\n"
	                 "Dance,2,2,Dance,,\n"
	                 "BadBar,x,1,Quit,,\n"
	                 "BadBeat,2,one,Quit,,\n"
	                 "Escape,2,3,PlaySequence,/Game/../Secret/LS_X.LS_X,\n"
	                 "Nowhere,2,3,LoadLevel,/Nowhere/Maps/L_X.L_X,\n"
	                 "Missing,2,4,PlaySequence,/Game/Sequences/LS_Missing.LS_Missing,\n"
	                 "StopNothing,3,1,StopSequence,,NoSuchRow\n"
	                 "End,3,2,Quit,,\n";
	Boot(Setup);
	ADemoSequencer* S = PlacedSequencer();
	ASSERT_NE(S, nullptr);
	// Checked right after Boot, since the table is read while the map loads. Exactly one warning a
	// line is expected, so a row may not be reported twice.
	for (const char* Line : {"line 3", "line 4", "line 5"}) EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"DT_Show", Line, "row skipped"}), 1) << Line;
	Tick(60 * 20);
	ASSERT_TRUE(Harness->IsExitRequested());
	EXPECT_TRUE(S->bReadyForDemo);
	EXPECT_GE(Log.Count(ELogVerbosity::Error, {"Refused path", "/Game/../Secret"}), 1);
	EXPECT_GE(Log.Count(ELogVerbosity::Error, {"/Nowhere/Maps/L_X"}), 1);
	EXPECT_GE(Log.Count(ELogVerbosity::Warning, {"LS_Missing"}), 1);
	std::vector<std::string> Steps;
	for (const FdemoSequenceAction& A : S->DemoActions) Steps.push_back(*A.RowName.ToString());
	// Rows that could not be parsed never become steps. Rows that parsed but name a bad path do,
	// and fail later at their load.
	EXPECT_EQ(Steps, (std::vector<std::string>{"Good", "Escape", "Nowhere", "Missing", "StopNothing", "End"}));
	// Good, Escape, Nowhere and Missing have an asset path and are counted, three of them for a
	// load that failed. If failures were not counted the programme would never become ready, and
	// End could not close the show.
	EXPECT_EQ(S->AssetsLoaded, 4);
	ExpectEveryStepOnItsBeat(S);
}
}
