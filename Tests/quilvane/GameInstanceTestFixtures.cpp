/*
 * Prepares a temp project on disk and starts and stops an engine on it for the game instance
 * tests. SetUp only writes files and registers the trace listener; each test then calls Boot,
 * which writes the config, creates the harness and finds GI. ShutDown undoes Boot and runs both
 * before a new boot and in TearDown. The probe and the content events report through the global
 * log, while engine events collect in Trace.
 */
#include "GameInstanceTestFixtures.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "AudioDevice.h"
#include "AudioDeviceManager.h"
#include "ContentPackages.h"
#include "EngineTrace.h"
#include "Misc/PackageName.h"
#include "UObject/UnrealType.h"
#include <filesystem>
#include <sndfile.h>

std::vector<std::string> GGameInstanceTestLog;

IMPLEMENT_UCLASS(UGameInstanceTestProbe, "/Script/quilvaneTests", CLASS_None, nullptr)
{
	BF_FUNCTION(Note, FUNC_BlueprintCallable | FUNC_Public, "What");
	BF_FUNCTION(OnCommand, FUNC_Public, "EventType", "Name");
}

void UGameInstanceTestProbe::Note(FString What) { GGameInstanceTestLog.push_back(*What); }

void UGameInstanceTestProbe::OnCommand(EQuartzCommandDelegateSubType EventType, FName) { Commands.push_back(EventType); }

IMPLEMENT_UCLASS(UGameInstanceTestWidget, "/Script/quilvaneTests", CLASS_None, nullptr) {}

namespace
{
// A note step of a content event.
std::string NoteStep(const char* What)
{
	// The raw string stops after the value's opening quote; the tail closes the quote and both
	// objects, so "S1" ends as {"What": "S1"}}. What is inserted as it is and must not contain
	// quotes or backslashes.
	return std::string(R"J({"Call": "Note", "Target": "/Script/quilvaneTests.GameInstanceTestProbe", "Args": {"What": ")J") + What + "\"}}";
}

void WriteSilentWav(const std::string& Path, int32 Rate, double Seconds)
{
	SF_INFO Info{};
	Info.samplerate = Rate;
	Info.channels = 1;
	Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE* File = sf_open(Path.c_str(), SFM_WRITE, &Info);
	// ASSERT_NE returns from this helper only; SetUp goes on and the test is marked as failed.
	ASSERT_NE(File, nullptr) << sf_strerror(nullptr);
	const std::vector<short> Samples((size_t)(Rate * Seconds), 0);
	EXPECT_EQ(sf_write_short(File, Samples.data(), (sf_count_t)Samples.size()), (sf_count_t)Samples.size());
	sf_close(File);
}
}

void FGameInstanceTest::SetUp()
{
	GGameInstanceTestLog.clear();
	// The framework plug-in (its input assets) from the source tree.
	std::filesystem::create_directories(Temp / "Plugins");
	std::filesystem::create_directory_symlink(std::filesystem::path(BF_SOURCE_ROOT) / "Plugins" / "quilvane", Temp / "Plugins/quilvane");
	WriteContent("Maps/L_A.json", R"({"Class": "/Script/Engine.World"})");
	WriteContent("Maps/L_Music.json", R"J({
		"Class": "/Script/Engine.World",
		"Properties": {"PersistentLevel": "/Game/Maps/L_Music.L_Music:PersistentLevel"},
		"Objects": [
			{"Name": "PersistentLevel", "Class": "/Script/Engine.Level",
			 "Properties": {"Actors": "(/Game/Maps/L_Music.L_Music:PersistentLevel.Music)"}},
			{"Name": "Music", "Class": "/Script/quilvane.quilvodeMusicActor", "Outer": "PersistentLevel"}
		]})J");
	WriteContent("Audio/Music.json", R"({"Class": "/Script/Engine.SoundWave", "Properties": {"SourceFile": "Music.wav"}})");
	WriteSilentWav(Temp / "Content/Audio/Music.wav", 48000, 30.0);
	WriteContent("BP/BP_DemoGI.json", std::string(R"J({
		"Class": "Class",
		"Parent": "/Script/quilvane.quilvaneGameInstance",
		"Defaults": {"DemoMusic": "/Game/Audio/Music.Music"},
		"Events": {
			"LoadingScreenAnimationStart": [)J") + NoteStep("LoadingStart") + R"J(],
			"OnScriptA": [)J" + NoteStep("S1") + R"J(],
			"OnScriptB": [)J" + NoteStep("S2") + R"J(]
		}})J");
	// Registered before any boot, so that start-up events are caught. The lambda holds this, so
	// TearDown has to remove it before the fixture goes.
	TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Trace.push_back(J); });
	Probe = NewObject<UGameInstanceTestProbe>();
	// Probe is a raw pointer that the garbage collector does not see, so the root set keeps the
	// object alive until TearDown.
	Probe->AddToRoot();
}

void FGameInstanceTest::TearDown()
{
	// The engine goes down first, while the listener and the probe are still in place for events
	// raised on the way.
	ShutDown();
	Probe->RemoveFromRoot();
	FEngineTrace::RemoveListener(TraceHandle);
}

void FGameInstanceTest::Boot(const FBootOptions& Options)
{
	ShutDown();
	std::string Ini = "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=" + std::string(Options.Map) + "\n";
	if (Options.bFrameworkGameInstance) Ini += "GameInstanceClass=/Game/BP/BP_DemoGI.BP_DemoGI_C\n";
	Temp.Write("Config/DefaultEngine.ini", Ini);
	// Cleared between the old engine's shut-down and the new one's start, so Trace holds the new
	// engine's start-up events and none of the old. GGameInstanceTestLog is not cleared here, only
	// in SetUp.
	Trace.clear();
	FEngineTestHarness::FOptions H;
	H.ProjectDir = Temp.Dir().c_str();
	H.FixedFps = 60;
	H.bCreateViewport = Options.bViewport;
	H.bOpenDefaultMap = Options.bOpenMap;
	Harness = std::make_unique<FEngineTestHarness>(H);
	GI = Cast<UquilvaneGameInstance>(Harness->GetGameInstance());
	ASSERT_TRUE(Harness->IsRunning());
	// Checks both directions: GI must be set with the framework's class and null with the engine's
	// own.
	ASSERT_EQ(GI != nullptr, Options.bFrameworkGameInstance);
	if (Options.bOpenMap)
	{
		ASSERT_NE(Harness->GetWorld(), nullptr);
	}
}

void FGameInstanceTest::ShutDown()
{
	// Lets Boot and TearDown call this whether or not an engine is running.
	if (!Harness) return;
	Harness.reset();
	GI = nullptr;
	UnloadContentPackages({"/Game/"});
	FPackageName::UnRegisterAllMountPoints();
	IAssetRegistry::Get().Reset();
}

void FGameInstanceTest::Frames(int32 Count) { Harness->Tick(Count); }

bool FGameInstanceTest::FramesUntil(const std::function<bool()>& Done, int32 MaxFrames) { return Harness->TickUntil(Done, MaxFrames); }

std::string FGameInstanceTest::WriteContent(const std::string& Relative, const std::string& Text) const
{
	return Temp.Write("Content/" + Relative, Text);
}

std::vector<nlohmann::json> FGameInstanceTest::TraceNamed(const std::string& Event) const
{
	std::vector<nlohmann::json> Out;
	for (const nlohmann::json& J : Trace)
		if (J.value("event", "") == Event) Out.push_back(J);
	return Out;
}

int64 FGameInstanceTest::AudioSample()
{
	const FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	// 0 is a possible sample position, so a missing device is reported as -1.
	return Device ? Device->GetSamplePosition() : -1;
}

int32 FGameInstanceTest::SampleRate()
{
	const FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	return Device ? Device->GetSampleRate() : 0;
}

// The trigger at Index must already exist. The list is found by its member name, and the element
// type given to ContainerPtrToValuePtr is not checked, so both must follow any change to
// MusicTriggerEvents.
void FGameInstanceTest::SetTriggerScriptEvent(int32 Index, const char* Function)
{
	// Through the reflected member, as content sees the list.
	FProperty* P = GI->GetClass()->FindPropertyByName(FName("MusicTriggerEvents"));
	ASSERT_NE(P, nullptr);
	TArray<FMusicTriggerEvent>& Triggers = *P->ContainerPtrToValuePtr<TArray<FMusicTriggerEvent>>(GI);
	ASSERT_LT(Index, Triggers.Num());
	Triggers[Index].EventFunction.BindUFunction(GI, FName(Function));
}
