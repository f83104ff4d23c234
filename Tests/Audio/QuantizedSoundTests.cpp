/*
 * Plays sounds on a capturing device and compares the recorded output with the asset, to pin down
 * when a sound starts, from which asset frame, and when its voice is freed. The quantized tests
 * share a fixture whose clock is created stopped; a test starts it, queues the sound and steps
 * frames of 800 samples, so that commands can fire and events can arrive. The later tests play
 * directly, without a clock. Where the asset is a ramp, a single output sample tells which asset
 * frame was heard.
 */
#include "AudioTestSupport.h"
#include <gtest/gtest.h>

using namespace AudioTest;

namespace
{
const FName ClockName("MusicClock");

// A 17 s mono ramp at 48 kHz written as a float WAV and decoded back.
TSharedPtr<const FSoundBuffer> LoadRamp(const FTempDir& Dir)
{
	const std::string Path = Dir.File("ramp.wav");
	// EXPECT is used because the ASSERT macros only work in functions that return void. Float
	// samples go through the file unrounded, which the exact comparisons rely on, and 17 s leaves
	// room for the case that starts at frame 806400.
	EXPECT_TRUE(WriteSound(Path, Ramp(48000 * 17, 1e-6f), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
	return FSoundBuffer::LoadFromFile(Path.c_str(), 48000);
}
}

// The ramp, a capturing device at 48 kHz and 60 fps, and a stopped 120 BPM clock.
class QuantizedSoundFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Sound = LoadRamp(Dir);
		ASSERT_TRUE(Sound);
		ASSERT_TRUE(Clocks.CreateClock(ClockName, FQuartzClockSettings{}, false));
	}

	FTempDir Dir;
	TSharedPtr<const FSoundBuffer> Sound;
	FCaptureAudioDevice Device{FixedStep(48000, 60)};
	// Refers into Device, so it has to be declared after it: members are initialised in
	// declaration order.
	FQuartzClockManager& Clocks = Device.GetClockManager();
};

struct FQuantizedCase
{
	const char* Name;
	EQuartzCommandQuantization Quantization;
	EQuarztQuantizationReference Reference;
	// When true, the clock's start itself counts as the boundary for a command already waiting on
	// the stopped clock.
	bool bFireOnClockStart;
	int32 ClockStartFrame; // frame the clock starts on; 0 = before the first frame
	int32 QueueFrame;
	// Expected start as a position in beats from the clock's start, Num / Den.
	int64 BeatsNum;
	int64 BeatsDen;
	// Stretches the quantization, so Beat with 2.0 makes a grid of two beats.
	float Multiplier = 1.0f;
};

void PrintTo(const FQuantizedCase& C, std::ostream* Os) { *Os << C.Name; }

class QuantizedSoundTest : public QuantizedSoundFixture, public ::testing::WithParamInterface<FQuantizedCase>
{
};

// At 133.7 BPM the quantized boundaries fall inside a frame's block, not on its first sample.
TEST_P(QuantizedSoundTest, StartsOnItsBoundarySampleInsideTheBlock)
{
	const FQuantizedCase Case = GetParam();
	Clocks.SetBeatsPerMinute(ClockName, FQuartzQuantizationBoundary{}, 133.7f);
	std::vector<std::pair<std::string, int64>> Trace;
	Device.SetTraceHook([&](const char* Name, int64 Sample, const FAudioEvent&) { Trace.emplace_back(Name, Sample); });

	FAudioPlayParams Params;
	Params.StartTime = 0.25f; // asset frame 12000
	FQuartzQuantizationBoundary Boundary(Case.Quantization, Case.Multiplier, Case.Reference, Case.bFireOnClockStart);
	std::vector<FAudioEvent> Progress;
	FAudioVoiceHandle Voice;
	for (int32 F = 0; F < 400; ++F)
	{
		// Starting and queueing both come before Frame renders, so what happens at step F takes
		// effect at sample F * 800. That puts the clock's start on the first sample of a block.
		if (F == Case.ClockStartFrame) Clocks.StartClock(ClockName);
		if (F == Case.QueueFrame)
		{
			Voice = Device.PlaySoundQuantized(Sound, Params, ClockName, Boundary, [&](const FAudioEvent& E) { Progress.push_back(E); });
			ASSERT_TRUE(Voice.IsValid());
		}
		Frame(Device);
	}

	const int64 ClockStart = (int64)Case.ClockStartFrame * 800;
	// A beat lasts 48000 * 60000 / 133700, about 21540.76 samples. Dividing once, at the end,
	// keeps rounding from building up over the beats. For NextBeat, 2 beats give 43081.5, cut to
	// 43081, which is 681 samples into the block that begins at 42400.
	const int64 Expected = ClockStart + (int64)((__int128)Case.BeatsNum * 48000 * 60000 / ((__int128)Case.BeatsDen * 133700));
	EXPECT_EQ(Device.FirstNonZeroFrame(), Expected);
	const float* Asset = Sound->GetData();
	EXPECT_EQ(Device.Output[(size_t)(2 * Expected)], Asset[12000]);
	EXPECT_EQ(Device.Output[(size_t)(2 * Expected + 1)], Asset[12000]) << "mono plays on both channels";
	// 900 frames are more than one block of 800, so this sample comes from a later block and shows
	// that the voice carries its position across.
	EXPECT_EQ(Device.Output[(size_t)(2 * (Expected + 900))], Asset[12900]);

	ASSERT_EQ(Progress.size(), 3u);
	EXPECT_EQ(Progress[0].CommandSubType, EQuartzCommandDelegateSubType::CommandOnQueued);
	EXPECT_EQ(Progress[1].CommandSubType, EQuartzCommandDelegateSubType::CommandOnAboutToStart);
	EXPECT_EQ(Progress[2].CommandSubType, EQuartzCommandDelegateSubType::CommandOnStarted);
	EXPECT_EQ(Progress[2].Sample, Expected);
	const auto Started = std::find_if(Trace.begin(), Trace.end(), [](const auto& T) { return T.first == "SoundStarted"; });
	ASSERT_NE(Started, Trace.end());
	EXPECT_EQ(Started->second, Expected);
	EXPECT_TRUE(Device.IsSoundActive(Voice));
}

// Queueing at frame 40 is sample 32000, about 1.49 beats in: the next eighth is at 3/2, the next
// beat at 2 and the next bar at 4. Queueing at frame 120 is sample 96000, about 4.46 beats in: the
// next bar is at 8, and a two-beat grid counted from the bar at 4 gives 6.
INSTANTIATE_TEST_SUITE_P(Boundaries, QuantizedSoundTest,
	::testing::Values(
		// Quantization None on a stopped clock fires at the clock's start sample.
		FQuantizedCase{"NoneFiresOnClockStart", EQuartzCommandQuantization::None, EQuarztQuantizationReference::BarRelative, true, 108, 5, 0, 1},
		FQuantizedCase{"NextBeat", EQuartzCommandQuantization::Beat, EQuarztQuantizationReference::BarRelative, true, 0, 40, 2, 1},
		FQuantizedCase{"NextBar", EQuartzCommandQuantization::Bar, EQuarztQuantizationReference::BarRelative, true, 0, 40, 4, 1},
		FQuantizedCase{"SecondBar", EQuartzCommandQuantization::Bar, EQuarztQuantizationReference::BarRelative, true, 0, 120, 8, 1},
		// Two bars is longer than a bar: it counts from the clock's start.
		FQuantizedCase{"EveryTwoBars", EQuartzCommandQuantization::Bar, EQuarztQuantizationReference::BarRelative, true, 0, 40, 8, 1, 2.0f},
		FQuantizedCase{"TwoBeatsBarRelative", EQuartzCommandQuantization::Beat, EQuarztQuantizationReference::BarRelative, true, 0, 120, 6, 1, 2.0f},
		FQuantizedCase{"EighthNote", EQuartzCommandQuantization::EighthNote, EQuarztQuantizationReference::TransportRelative, true, 0, 40, 3, 2},
		// Without fire-on-start a command on a stopped clock waits for the first boundary after the start.
		FQuantizedCase{"BeatAfterStart", EQuartzCommandQuantization::Beat, EQuarztQuantizationReference::BarRelative, false, 10, 5, 1, 1}),
	[](const ::testing::TestParamInfo<FQuantizedCase>& I) { return std::string(I.param.Name); });

TEST_F(QuantizedSoundFixture, StopWithCancelDropsThePendingSoundAndStopWithoutKeepsIt)
{
	Clocks.StartClock(ClockName); // 120 BPM: bar 2 at 96000
	Frames(Device, 10);

	std::vector<EQuartzCommandDelegateSubType> Cancelled;
	// Queued at sample 8000 for the bar at 96000. The clock stops at 16000, and the 200 frames
	// after that run to 176000, well past the point where the sound would have started.
	const FAudioVoiceHandle A = Device.PlaySoundQuantized(Sound, {}, ClockName, FQuartzQuantizationBoundary(EQuartzCommandQuantization::Bar),
		[&](const FAudioEvent& E) { Cancelled.push_back(E.CommandSubType); });
	Frames(Device, 10);
	Clocks.StopClock(ClockName, true);
	Frames(Device, 200);
	EXPECT_EQ(Device.FirstNonZeroFrame(), -1);
	EXPECT_EQ(Cancelled.back(), EQuartzCommandDelegateSubType::CommandOnCanceled);
	EXPECT_FALSE(Device.IsSoundActive(A)) << "the cancelled voice's slot is free again";

	// Without cancelling, the command waits and fires when the clock starts again.
	Clocks.StartClock(ClockName);
	Frames(Device, 10);
	const FAudioVoiceHandle B = Device.PlaySoundQuantized(Sound, {}, ClockName, FQuartzQuantizationBoundary(EQuartzCommandQuantization::Bar));
	Frames(Device, 10);
	Clocks.StopClock(ClockName, false);
	Frames(Device, 5);
	EXPECT_EQ(Device.FirstNonZeroFrame(), -1);
	Clocks.StartClock(ClockName);
	// Read before another frame runs, so this is the sample at which the clock starts again: 245
	// frames, or 196000. The waiting bar command fires right there and not a bar later, because
	// the restart counts as its boundary.
	const int64 Restart = Device.GetSamplePosition();
	Frames(Device, 5);
	EXPECT_EQ(Device.FirstNonZeroFrame(), Restart);
	EXPECT_TRUE(Device.IsSoundActive(B));
}

TEST_F(QuantizedSoundFixture, UnknownClockOrStoppedClockWithCancelFlagFailsToQueue)
{
	FQuartzQuantizationBoundary MustRun(EQuartzCommandQuantization::Beat);
	// Without this flag a command on a stopped clock waits for the start; with it the command is
	// turned down.
	MustRun.bCancelCommandIfClockIsNotRunning = true;
	std::vector<EQuartzCommandDelegateSubType> A, B;
	const FAudioVoiceHandle VA = Device.PlaySoundQuantized(Sound, {}, "NoClock", FQuartzQuantizationBoundary{}, [&](const FAudioEvent& E) { A.push_back(E.CommandSubType); });
	const FAudioVoiceHandle VB = Device.PlaySoundQuantized(Sound, {}, ClockName, MustRun, [&](const FAudioEvent& E) { B.push_back(E.CommandSubType); });
	Frames(Device, 3);
	EXPECT_EQ(A, std::vector<EQuartzCommandDelegateSubType>{EQuartzCommandDelegateSubType::CommandOnFailedToQueue});
	EXPECT_EQ(B, std::vector<EQuartzCommandDelegateSubType>{EQuartzCommandDelegateSubType::CommandOnFailedToQueue});
	EXPECT_FALSE(Device.IsSoundActive(VA));
	EXPECT_FALSE(Device.IsSoundActive(VB));
	EXPECT_EQ(Device.FirstNonZeroFrame(), -1);
}

struct FStartTimeCase
{
	float StartTime;
	int64 ExpectedFrame;
};

void PrintTo(const FStartTimeCase& C, std::ostream* Os) { *Os << C.StartTime << " s"; }

class SoundStartTimeTest : public ::testing::TestWithParam<FStartTimeCase>
{
};

// The start time in the asset is taken to the nearest frame.
TEST_P(SoundStartTimeTest, PlaysFromTheFrameOfItsStartTime)
{
	FTempDir Dir;
	const TSharedPtr<const FSoundBuffer> Sound = LoadRamp(Dir);
	ASSERT_TRUE(Sound);
	FCaptureAudioDevice Device(FixedStep());
	FAudioPlayParams Params;
	Params.StartTime = GetParam().StartTime;
	Device.PlaySound(Sound, Params);
	Frames(Device, 2);
	EXPECT_EQ(Device.Output[0], Sound->GetData()[GetParam().ExpectedFrame]);
	EXPECT_EQ(Device.Output[2 * 1000], Sound->GetData()[GetParam().ExpectedFrame + 1000]);
}

// 16.800001f * 48000 is about 806400.05, so the nearest frame is 806400. The second check then
// reads asset frame 807400, still inside the ramp's 816000 frames.
INSTANTIATE_TEST_SUITE_P(Offsets, SoundStartTimeTest,
	::testing::Values(FStartTimeCase{0.0f, 0}, FStartTimeCase{0.5f, 24000},
		// (240 / 100) * 7 in single precision, as the music starts seven bars in.
		FStartTimeCase{16.800001f, 806400}));

TEST(SoundVoice, FadeInPauseResumeAndEnd)
{
	FTempDir Dir;
	const std::string Path = Dir.File("dc.flac");
	ASSERT_TRUE(WriteSound(Path, std::vector<float>(4800, 0.5f), 1, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
	const TSharedPtr<const FSoundBuffer> Dc = FSoundBuffer::LoadFromFile(Path.c_str(), 48000);
	ASSERT_TRUE(Dc);
	FCaptureAudioDevice Device(FixedStep());
	FAudioPlayParams Params;
	Params.FadeInDuration = 0.01f; // 480 frames
	Params.FadeVolumeLevel = 0.8f;
	Params.VolumeMultiplier = 0.5f;
	const FAudioVoiceHandle Voice = Device.PlaySound(Dc, Params);
	Frame(Device); // frames 0..799
	// Refers to the vector and not to its data, so it stays valid while later frames make the
	// output grow.
	const std::vector<float>& Out = Device.Output;
	EXPECT_EQ(Out[0], 0.0f);
	// The file holds a constant 0.5, so the output shows the gain alone: 0.5 * 0.5 * 0.8, times
	// the linear fade at 120 / 480 = 0.25, gives 0.05.
	EXPECT_FLOAT_EQ(Out[2 * 120], 0.5f * 0.5f * 0.8f * 0.25f);
	EXPECT_FLOAT_EQ(Out[2 * 240], 0.5f * 0.5f * 0.8f * 0.5f);
	EXPECT_FLOAT_EQ(Out[2 * 600], 0.5f * 0.5f * 0.8f);

	Device.SetSoundPaused(Voice, true);
	Frames(Device, 3);
	for (int64 I = 800; I < 3200; ++I) ASSERT_EQ(Out[(size_t)(2 * I)], 0.0f) << "paused voice sounds at " << I;
	Device.SetSoundPaused(Voice, false);
	// Ten frames render 8000 samples, twice what is left of the sound, so its end at sample 7200
	// is covered. The resumed voice is back at full level at once, with no second fade.
	Frames(Device, 10);
	// 4800 frames of sound: 800 before the pause, 4000 after it.
	EXPECT_FLOAT_EQ(Out[2 * 3200], 0.2f);
	EXPECT_FLOAT_EQ(Out[2 * (3200 + 3999)], 0.2f);
	EXPECT_EQ(Out[2 * (3200 + 4000)], 0.0f);
	EXPECT_FALSE(Device.IsSoundActive(Voice)) << "a voice that played out frees its slot";
}

TEST(SoundVoice, AllVoicesBusyRefusesCleanly)
{
	FTempDir Dir;
	const TSharedPtr<const FSoundBuffer> Sound = LoadRamp(Dir);
	FAudioDeviceSettings Settings = FixedStep();
	Settings.NumVoices = 2;
	FCaptureAudioDevice Device(Settings);
	EXPECT_TRUE(Device.PlaySound(Sound, {}).IsValid());
	const FAudioVoiceHandle Second = Device.PlaySound(Sound, {});
	EXPECT_TRUE(Second.IsValid());
	EXPECT_FALSE(Device.PlaySound(Sound, {}).IsValid());
	EXPECT_FALSE(Device.PlaySound(nullptr, {}).IsValid());
	Device.StopSound(Second);
	Frame(Device);
	EXPECT_FALSE(Device.IsSoundActive(Second));
	EXPECT_TRUE(Device.PlaySound(Sound, {}).IsValid()) << "a stopped voice's slot is reused";
}
