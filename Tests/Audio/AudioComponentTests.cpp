/*
 * Plays ramp waves through audio components and compares the captured output sample by sample,
 * along with the listener's commands and the engine trace. A ramp's value tells its asset frame,
 * so one comparison shows both when a sound was heard and which part of it. Time moves only
 * through Frames, 800 samples a frame, and events raised while one frame renders are delivered at
 * the start of the next.
 */
#include "AudioObjectFixtures.h"
#include "Engine/GameInstance.h"
#include "Kismet/GameplayStaticsAudio.h"

namespace
{
const FName ClockName("Democlock");

// Left channel of the captured output at a device sample.
float At(const AudioTest::FCaptureAudioDevice& Device, int64 Sample) { return Device.Output[(size_t)(2 * Sample)]; }
}

// The music's road: a 2D component, a quantized play 16.800001 s into the
// asset (2.4 s a bar at 100 BPM, times 7 bars in single precision), then the clock's start.
TEST_F(FAudioObjectTest, PlayQuantizedStartsTheSoundOnTheClocksStartSampleAtItsStartTime)
{
	// 18 s is 864000 frames, so a start at 806400 leaves 57600, well over the 8000 that the ten
	// frames after the clock's start play.
	USoundWave* Wave = MakeRampWave(18.0);
	UQuartzClockHandle* Clock = MakeClock(ClockName, 100.0f, true);
	// The last two arguments make the component persist across level changes and destroy itself
	// when its sound ends.
	UAudioComponent* Music = UGameplayStaticsAudio::CreateSound2D(World, Wave, 1.0f, 1.0f, 0.0f, nullptr, true, true);
	ASSERT_TRUE(Music);
	EXPECT_FALSE(Music->IsPlaying());
	const float StartOffset = (240.0f / 100.0f) * (float)7;
	FQuartzQuantizationBoundary Boundary; // None, fires on the clock's start
	Music->PlayQuantized(World, Clock, Boundary, Listener->CommandDelegate(), StartOffset, 0.0f, 1.0f, EAudioFaderCurve::Linear);
	EXPECT_TRUE(Music->IsPlaying()) << "waiting for its boundary counts as playing";
	Frames(5);
	EXPECT_EQ(Device->FirstNonZeroFrame(), -1);
	Clock->StartClock(World, Out); // the clock starts at the next block: sample 4000
	Frames(10);

	const float* Asset = Wave->GetSoundBuffer(48000)->GetData();
	const int64 AssetFrame = std::llround((double)StartOffset * 48000.0);
	ASSERT_EQ(AssetFrame, 806400);
	EXPECT_EQ(Device->FirstNonZeroFrame(), 4000);
	// Volume is 1 and the fade lasts 0 s, so the output must equal the asset exactly, without a
	// tolerance.
	EXPECT_EQ(At(*Device, 4000), Asset[AssetFrame]);
	EXPECT_EQ(At(*Device, 4001), Asset[AssetFrame + 1]);
	// Fifteen frames have rendered 12000 samples, so this is the last one; a frame skipped or
	// repeated on the way would show here.
	EXPECT_EQ(At(*Device, 11999), Asset[AssetFrame + 7999]);
	EXPECT_EQ(Music->GetStartSample(), 4000);
	EXPECT_TRUE(Music->IsPlaying());

	ASSERT_EQ(Listener->Commands.size(), 3u);
	EXPECT_EQ(Listener->Commands[0].Type, EQuartzCommandDelegateSubType::CommandOnQueued);
	EXPECT_EQ(Listener->Commands[1].Type, EQuartzCommandDelegateSubType::CommandOnAboutToStart);
	EXPECT_EQ(Listener->Commands[2].Type, EQuartzCommandDelegateSubType::CommandOnStarted);
	EXPECT_EQ(Listener->Commands[2].Name, ClockName);
	const std::vector<nlohmann::json> Plays = TraceNamed("SoundPlay");
	ASSERT_EQ(Plays.size(), 1u);
	EXPECT_EQ(Plays[0]["sample"], 4000);
	EXPECT_EQ(Plays[0]["startTime"].get<float>(), StartOffset);
	EXPECT_EQ(Plays[0]["sound"], *Wave->GetPathName());
}

struct FStopCase
{
	const char* Name;
	bool bCancelPendingEvents;
};

void PrintTo(const FStopCase& C, std::ostream* Os) { *Os << C.Name; }

class StopClockTest : public FAudioObjectTest, public ::testing::WithParamInterface<FStopCase>
{
};

// A sound queued for the next bar when the clock stops: cancelled, or kept for the clock's next start.
TEST_P(StopClockTest, StopClockCancelsOrKeepsTheQueuedSound)
{
	const FStopCase Case = GetParam();
	USoundWave* Wave = MakeRampWave(2.0);
	// At 120 BPM a beat is 24000 samples and a bar of four is 96000, so a sound queued at sample
	// 8000 waits for 96000.
	UQuartzClockHandle* Clock = MakeClock(ClockName, 120.0f);
	Clock->StartClock(World, Out);
	Frames(10);
	UAudioComponent* Sound = UGameplayStaticsAudio::CreateSound2D(World, Wave); // auto-destroys
	FQuartzQuantizationBoundary NextBar(EQuartzCommandQuantization::Bar);
	Sound->PlayQuantized(World, Clock, NextBar, Listener->CommandDelegate());
	Frames(10);
	Clock->StopClock(World, Case.bCancelPendingEvents, Out);
	Frames(150); // past where bar 2 (sample 96000) would have been
	EXPECT_EQ(Device->FirstNonZeroFrame(), -1);

	if (Case.bCancelPendingEvents)
	{
		ASSERT_FALSE(Listener->Commands.empty());
		// The queued command may come before it, so only the last one is checked.
		EXPECT_EQ(Listener->Commands.back().Type, EQuartzCommandDelegateSubType::CommandOnCanceled);
		EXPECT_FALSE(Sound->IsPlaying());
		EXPECT_TRUE(Sound->IsBeingDestroyed()) << "an auto-destroy component goes when its sound ends";
		EXPECT_EQ(FAudioDeviceManager::Get().GetNumActiveComponents(), 0);
		return;
	}
	EXPECT_TRUE(Sound->IsPlaying());
	// 170 frames have run, so this is sample 136000; the kept sound must begin right there, on the
	// clock's new start, and not a bar later.
	const int64 Restart = Device->GetSamplePosition();
	Clock->StartClock(World, Out);
	Frames(5);
	EXPECT_EQ(Device->FirstNonZeroFrame(), Restart);
	EXPECT_EQ(Listener->Commands.back().Type, EQuartzCommandDelegateSubType::CommandOnStarted);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopClockTest,
	::testing::Values(FStopCase{"Cancel", true}, FStopCase{"Keep", false}),
	[](const ::testing::TestParamInfo<FStopCase>& I) { return std::string(I.param.Name); });

TEST_F(FAudioObjectTest, PauseHoldsThePlaceAndStopEndsTheSoundAtOnce)
{
	USoundWave* Wave = MakeRampWave(2.0);
	const float* Asset = Wave->GetSoundBuffer(48000)->GetData();
	UAudioComponent* Sound = UGameplayStaticsAudio::CreateSound2D(World, Wave, 1.0f, 1.0f, 0.0f, nullptr, false, false);
	Sound->Play(0.0f);
	Frames(10); // asset frames 0..7999 at samples 0..7999
	Sound->SetPaused(true);
	Frames(20); // samples 8000..23999 silent
	EXPECT_TRUE(Sound->IsPlaying());
	EXPECT_TRUE(Sound->IsPaused());
	Sound->SetPaused(false);
	Frames(5);
	EXPECT_EQ(At(*Device, 7999), Asset[7999]);
	EXPECT_EQ(At(*Device, 8000), 0.0f);
	EXPECT_EQ(At(*Device, 23999), 0.0f);
	// The 16000 silent samples used up no asset frames, so playback resumes at frame 8000.
	EXPECT_EQ(At(*Device, 24000), Asset[8000]);
	const std::vector<nlohmann::json> Pauses = TraceNamed("SoundPause");
	ASSERT_EQ(Pauses.size(), 2u);
	EXPECT_EQ(Pauses[0]["paused"], true);
	EXPECT_EQ(Pauses[0]["sample"], 8000);
	EXPECT_EQ(Pauses[1]["paused"], false);

	// IsPlaying is read with no frame in between, so Stop has to take effect within the call.
	Sound->Stop();
	EXPECT_FALSE(Sound->IsPlaying());
	// 35 frames have run, so this is 28000; searching from here keeps the earlier sound out of the
	// check.
	const int64 StoppedAt = Device->GetSamplePosition();
	Frames(3);
	EXPECT_EQ(Device->FirstNonZeroFrame(StoppedAt), -1);
	EXPECT_FALSE(Sound->IsBeingDestroyed()) << "without auto-destroy the component stays";
	const std::vector<nlohmann::json> Stops = TraceNamed("SoundStop");
	ASSERT_EQ(Stops.size(), 1u);
	EXPECT_EQ(Stops[0]["reason"], "stopped");
	EXPECT_EQ(Stops[0]["sample"], StoppedAt);

	// A second play starts the sound again on one voice.
	Sound->Play(0.5f);
	// The second call must replace the first. If both voices sounded, sample 30400 would hold
	// Asset[24000] + Asset[0] instead of Asset[0] alone.
	Sound->Play(0.0f);
	Frames(2);
	EXPECT_EQ(FAudioDeviceManager::Get().GetNumActiveComponents(), 1);
	EXPECT_EQ(At(*Device, StoppedAt + 3 * 800), Asset[0]);
}

TEST_F(FAudioObjectTest, AnAutoDestroyComponentGoesWhenItsSoundPlaysOut)
{
	USoundWave* Wave = MakeRampWave(0.5); // 24000 frames, 30 device frames
	TWeakObjectPtr<UAudioComponent> Sound = UGameplayStaticsAudio::CreateSound2D(World, Wave);
	Sound->Play();
	// The end at sample 24000 falls at the start of frame 31's block, and its event is delivered
	// only by the start hooks of frame 32, so after 31 frames the component still counts as
	// playing.
	Frames(31);
	ASSERT_TRUE(Sound.Get());
	EXPECT_TRUE(Sound->IsPlaying());
	Frames(1);
	// Get(true) also returns an object marked for destruction, which plain Get() hides.
	ASSERT_TRUE(Sound.Get(true));
	EXPECT_TRUE(Sound.Get(true)->IsBeingDestroyed());
	const std::vector<nlohmann::json> Stops = TraceNamed("SoundStop");
	ASSERT_EQ(Stops.size(), 1u);
	EXPECT_EQ(Stops[0]["reason"], "finished");
	EXPECT_EQ(Stops[0]["sample"], 24000);
	CollectGarbage();
	EXPECT_FALSE(Sound.Get(true));
}

// A playing component is kept alive by its sound; at a level change only the persistent one plays on.
TEST_F(FAudioObjectTest, OnlyAPersistentSoundOutlivesItsWorld)
{
	UGameInstance* GameInstance = NewObject<UGameInstance>();
	// Kept has the game instance as its outer, so the instance must survive the collection that
	// follows the world's end.
	GameInstance->AddToRoot();
	World->OwningGameInstance = GameInstance;
	USoundWave* Wave = MakeRampWave(4.0);
	Wave->AddToRoot();
	UAudioComponent* Kept = UGameplayStaticsAudio::CreateSound2D(World, Wave, 1.0f, 1.0f, 0.0f, nullptr, true, false);
	UAudioComponent* Ended = UGameplayStaticsAudio::CreateSound2D(World, Wave, 1.0f, 1.0f, 0.0f, nullptr, false, false);
	// The outer decides the lifetime: the game instance outlives the world, while an object inside
	// the world goes with it.
	EXPECT_EQ(Kept->GetOuter(), GameInstance);
	EXPECT_EQ(Ended->GetOuter(), World);
	EXPECT_EQ(Kept->GetWorld(), World);
	EXPECT_EQ(Ended->GetWorld(), World);
	Kept->Play();
	Ended->Play();
	Frames(5);
	CollectGarbage();
	TWeakObjectPtr<UAudioComponent> WeakKept = Kept, WeakEnded = Ended;
	ASSERT_TRUE(WeakKept.Get() && WeakEnded.Get()) << "playing components are not collected";

	World->BeginTearingDown();
	EXPECT_TRUE(Kept->IsPlaying());
	EXPECT_FALSE(Ended->IsPlaying());
	World->CleanupWorld();
	World->MarkWorldAsGarbage();
	// Tells TearDown that the world is gone, so that it does not tear it down twice.
	World = nullptr;
	CollectGarbage();
	EXPECT_FALSE(WeakEnded.Get(true));
	ASSERT_TRUE(WeakKept.Get());
	Frames(5);
	EXPECT_TRUE(WeakKept->IsPlaying());
	EXPECT_EQ(FAudioDeviceManager::Get().GetNumActiveComponents(), 1);
	// A playing sound keeps its component alive, so it is stopped before TearDown collects.
	WeakKept->Stop();
	Wave->RemoveFromRoot();
	GameInstance->RemoveFromRoot();
}

TEST_F(FAudioObjectTest, WithoutASoundThereIsNoComponentAndWithoutABufferNothingPlays)
{
	EXPECT_EQ(UGameplayStaticsAudio::CreateSound2D(World, nullptr), nullptr);
	USoundWave* Ramp = MakeRampWave(0.1);
	EXPECT_EQ(UGameplayStaticsAudio::CreateSound2D(nullptr, Ramp), nullptr);

	USoundWave* Silent = NewObject<USoundWave>();
	EXPECT_FALSE(Silent->LoadFromFile(Dir.File("missing.ogg").c_str()));
	UAudioComponent* Sound = UGameplayStaticsAudio::CreateSound2D(World, Silent);
	ASSERT_TRUE(Sound);
	Sound->Play();
	UQuartzClockHandle* Clock = MakeClock(ClockName, 120.0f);
	FQuartzQuantizationBoundary Boundary;
	Sound->PlayQuantized(World, Clock, Boundary, Listener->CommandDelegate());
	UQuartzClockHandle* NoClock = nullptr;
	Sound->PlayQuantized(World, NoClock, Boundary, Listener->CommandDelegate());
	Frames(3);
	EXPECT_FALSE(Sound->IsPlaying());
	EXPECT_EQ(Device->FirstNonZeroFrame(), -1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"has nothing to play"}), 2);
	// Play takes no delegate, so the two failures come from the two PlayQuantized calls, one with
	// a clock and one with a null handle.
	ASSERT_EQ(Listener->Commands.size(), 2u);
	EXPECT_EQ(Listener->Commands[0].Type, EQuartzCommandDelegateSubType::CommandOnFailedToQueue);
	EXPECT_EQ(Listener->Commands[1].Type, EQuartzCommandDelegateSubType::CommandOnFailedToQueue);
}
