/*
 * Builds the surroundings in which the audio object tests run and moves them frame by frame. SetUp
 * hands a capturing device to the manager, creates a world and starts recording engine trace
 * events. Frame then broadcasts the engine's begin and end hooks in place of the main loop. Events
 * rendered in one frame therefore reach the listener in the next, stamped with GAudioTestFrame.
 */
#include "AudioObjectFixtures.h"
#include "EngineTrace.h"
#include "Misc/CoreDelegates.h"

int64 GAudioTestFrame = 0;

IMPLEMENT_UCLASS(UAudioTestListener, "/Script/AudioTests", CLASS_None, nullptr)
{
	// The names must match those given to BindUFunction below, since the delegates find the
	// functions by name.
	BF_FUNCTION(OnBeat, FUNC_Public, "ClockName", "QuantizationType", "NumBars", "Beat", "BeatFraction");
	BF_FUNCTION(OnCommand, FUNC_Public, "EventType", "Name");
}

void UAudioTestListener::OnBeat(FName ClockName, EQuartzCommandQuantization QuantizationType, int32 NumBars, int32 Beat, float BeatFraction)
{
	Beats.push_back({ClockName, QuantizationType, NumBars, Beat, BeatFraction, GAudioTestFrame, std::this_thread::get_id()});
}

void UAudioTestListener::OnCommand(EQuartzCommandDelegateSubType EventType, FName Name) { Commands.push_back({EventType, Name, GAudioTestFrame}); }

FOnQuartzMetronomeEventBP UAudioTestListener::BeatDelegate()
{
	FOnQuartzMetronomeEventBP D;
	D.BindUFunction(this, "OnBeat");
	return D;
}

FOnQuartzCommandEventBP UAudioTestListener::CommandDelegate()
{
	FOnQuartzCommandEventBP D;
	D.BindUFunction(this, "OnCommand");
	return D;
}

void FAudioObjectTest::SetUp()
{
	GAudioTestFrame = 0;
	auto Capture = MakeUnique<AudioTest::FCaptureAudioDevice>(AudioTest::FixedStep(48000, 60));
	// The manager takes ownership of the device; this pointer is for use until TearDown shuts the
	// manager down.
	Device = Capture.get();
	FAudioDeviceManager::Get().StartupWithDevice(std::move(Capture));
	World = UWorld::CreateWorld(EWorldType::Game, false);
	Quartz = UQuartzSubsystem::Get(World);
	Listener = NewObject<UAudioTestListener>();
	Listener->AddToRoot();
	TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Trace.push_back(J); });
}

void FAudioObjectTest::TearDown()
{
	// The callback captures the fixture and must not outlive it.
	FEngineTrace::RemoveListener(TraceHandle);
	if (World && World->bIsWorldInitialized)
	{
		World->BeginTearingDown();
		World->CleanupWorld();
	}
	if (World) World->MarkWorldAsGarbage();
	Listener->RemoveFromRoot();
	// Playing sounds keep their components alive, so the device shuts down before the collection.
	FAudioDeviceManager::Get().Shutdown();
	CollectGarbage();
}

void FAudioObjectTest::Frame()
{
	++GAudioTestFrame;
	FCoreDelegates::OnBeginFrame().Broadcast();
	FCoreDelegates::OnEndFrame().Broadcast();
}

void FAudioObjectTest::Frames(int32 Count)
{
	for (int32 I = 0; I < Count; ++I) Frame();
}

USoundWave* FAudioObjectTest::MakeRampWave(double Seconds, const char* Name)
{
	const std::string Path = Dir.File(Name);
	// Float samples keep the 1e-6 steps apart; 16-bit steps of about 3e-5 would merge some thirty
	// neighbouring frames into one value.
	EXPECT_TRUE(AudioTest::WriteSound(Path, AudioTest::Ramp((int64)(Seconds * 48000), 1e-6f), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
	USoundWave* Wave = NewObject<USoundWave>();
	EXPECT_TRUE(Wave->LoadFromFile(Path.c_str()));
	return Wave;
}

UQuartzClockHandle* FAudioObjectTest::MakeClock(FName Name, float BeatsPerMinute, bool bIgnoreLevelChange)
{
	FQuartzClockSettings Settings;
	Settings.bIgnoreLevelChange = bIgnoreLevelChange;
	UQuartzClockHandle* Handle = Quartz->CreateNewClock(World, Name, Settings);
	// EXPECT, because ASSERT cannot be used in a function that returns a value; a failed creation
	// is reported and returned as null.
	EXPECT_NE(Handle, nullptr);
	if (Handle) Handle->SetBeatsPerMinute(World, FQuartzQuantizationBoundary{}, FOnQuartzCommandEventBP{}, Out, BeatsPerMinute);
	return Handle;
}

std::vector<nlohmann::json> FAudioObjectTest::TraceNamed(const std::string& Event) const
{
	std::vector<nlohmann::json> R;
	for (const nlohmann::json& J : Trace)
		if (J.value("event", "") == Event) R.push_back(J);
	return R;
}
