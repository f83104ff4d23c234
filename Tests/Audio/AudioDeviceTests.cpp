/*
 * Drives audio devices directly, without an engine or a world, and checks how many samples they
 * render, what they write to disk and when they deliver events. For the null and WAV devices
 * AdvanceFrame renders a frame and PumpEvents then runs the subscribers. The SDL device renders on
 * a callback thread of its own, so its test only pumps.
 */
#include "AudioTestSupport.h"
#include "SDLAudioDevice.h"
#include "WavWriterAudioDevice.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace AudioTest;

struct FStepCase
{
	int32 Rate;
	int32 Fps;
};

void PrintTo(const FStepCase& C, std::ostream* Os) { *Os << C.Rate << " Hz at " << C.Fps << " fps"; }

class FixedStepTest : public ::testing::TestWithParam<FStepCase>
{
};

// Each frame renders a whole number of samples and the remainder carries:
// after f frames exactly floor(f * Rate / Fps) samples, never drifting by one.
TEST_P(FixedStepTest, RendersEachFramesSamplesWithTheRemainderCarried)
{
	const FStepCase C = GetParam();
	FNullAudioDevice Device(FixedStep(C.Rate, C.Fps));
	// 44100 Hz at 144 fps is 306 remainder 36, so a frame renders 306 or 307 samples; a rate that
	// divides evenly leaves High equal to Low.
	const int64 Low = C.Rate / C.Fps;
	const int64 High = Low + (C.Rate % C.Fps ? 1 : 0);
	int64 Before = 0;
	for (int64 F = 1; F <= 3 * C.Fps; ++F)
	{
		Device.AdvanceFrame(1.0 / 30.0); // the frame's own length wins over the delta in fixed step
		const int64 Now = Device.GetSamplePosition();
		ASSERT_TRUE(Now - Before == Low || Now - Before == High) << "frame " << F << " rendered " << Now - Before;
		// Together the two checks pin Now to floor(F * Rate / Fps) in whole numbers. For 44100 Hz
		// at 144 fps the totals run 306, 612, 918, 1225, the fourth frame getting the carried
		// sample.
		ASSERT_LE(Now * C.Fps, F * C.Rate) << "ahead of the frame's time at frame " << F;
		ASSERT_GT((Now + 1) * C.Fps, F * C.Rate) << "a sample behind at frame " << F;
		Before = Now;
	}
	EXPECT_EQ(Device.GetSamplePosition(), 3LL * C.Rate);
}

INSTANTIATE_TEST_SUITE_P(Rates, FixedStepTest,
	::testing::Values(FStepCase{48000, 60}, FStepCase{44100, 60}, FStepCase{44100, 144}, FStepCase{48000, 144}, FStepCase{44100, 7}),
	[](const ::testing::TestParamInfo<FStepCase>& I) { return std::to_string(I.param.Rate) + "At" + std::to_string(I.param.Fps); });

TEST(NullAudioDevice, VariableStepCarriesTheFraction)
{
	FAudioDeviceSettings S;
	S.SampleRate = 44100;
	FNullAudioDevice Device(S);
	for (int I = 0; I < 1000; ++I) Device.AdvanceFrame(1.0 / 144.0);
	// Each step is 306.25 samples, 306250 in all; dropping the fraction would end at 306000.
	EXPECT_NEAR((double)Device.GetSamplePosition(), 1000.0 * 44100.0 / 144.0, 1.0);
}

namespace
{
// A short show: a clock with a beat click, music starting on bar 2 with a fade, a tempo change and a pause.
std::string RenderShow(const std::string& Path, const FTempDir& Dir)
{
	const std::string Music = Dir.File("music.flac");
	std::vector<float> Tone(48000 * 4 * 2);
	for (size_t I = 0; I < Tone.size(); ++I) Tone[I] = 0.3f * (float)std::sin(0.01 * (double)I) * (I % 2 ? 1.0f : -1.0f);
	// A 44.1 kHz FLAC played at 48 kHz takes each run through decoding and resampling too. The
	// 192000 frames last about 4.35 s.
	WriteSound(Music, Tone, 2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
	FAudioDeviceSettings Settings = FixedStep(48000, 60);
	Settings.OutputPath = Path.c_str();
	{
		TUniquePtr<FAudioDevice> Device = FAudioDevice::Create(EAudioDeviceType::WavWriter, Settings);
		EXPECT_EQ(Device->GetType(), EAudioDeviceType::WavWriter);
		const TSharedPtr<const FSoundBuffer> Song = FSoundBuffer::LoadFromFile(Music.c_str(), 48000);
		const TSharedPtr<const FSoundBuffer> Click = FSoundBuffer::FromSamples(TArray<float>(480, 0.5f), 1, 48000, 48000, "click");
		FQuartzClockManager& Clocks = Device->GetClockManager();
		Clocks.CreateClock("Show", FQuartzClockSettings{}, false);
		Clocks.SetBeatsPerMinute("Show", FQuartzQuantizationBoundary{}, 133.7f);
		// The event arrives after its frame has rendered, so the click for the beat at sample 0
		// sounds from sample 800.
		Clocks.SubscribeToQuantizationEvent("Show", EQuartzCommandQuantization::Beat, [&](const FAudioEvent&) { Device->PlaySound(Click, {}); });
		FAudioPlayParams Params;
		Params.FadeInDuration = 0.5f;
		Params.StartTime = 0.7f;
		Device->PlaySoundQuantized(Song, Params, "Show", FQuartzQuantizationBoundary(EQuartzCommandQuantization::Bar));
		Clocks.StartClock("Show");
		for (int F = 0; F < 600; ++F)
		{
			// Clock changes hang on the frame number and not on real time, so both runs make them
			// at the same samples.
			if (F == 200) Clocks.SetBeatsPerMinute("Show", FQuartzQuantizationBoundary(EQuartzCommandQuantization::Beat), 97.3f);
			if (F == 300) Clocks.PauseClock("Show");
			if (F == 330) Clocks.StartClock("Show");
			Frame(*Device);
		}
	}
	std::ifstream In(Path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(In)), {});
}
}

TEST(WavWriterAudioDevice, SameRunWritesTheSameFileTwice)
{
	FTempDir Dir;
	const std::string A = RenderShow(Dir.File("a.wav"), Dir);
	const std::string B = RenderShow(Dir.File("b.wav"), Dir);
	ASSERT_FALSE(A.empty());
	// Compared inside EXPECT_TRUE because EXPECT_EQ would print both whole files on a failure.
	EXPECT_TRUE(A == B) << "the two runs differ";

	SF_INFO Info{};
	SNDFILE* File = sf_open(Dir.File("a.wav").c_str(), SFM_READ, &Info);
	ASSERT_NE(File, nullptr);
	EXPECT_EQ(Info.frames, 600 * 800);
	EXPECT_EQ(Info.channels, 2);
	EXPECT_EQ(Info.samplerate, 48000);
	std::vector<float> Samples((size_t)Info.frames * 2);
	sf_readf_float(File, Samples.data(), Info.frames);
	sf_close(File);
	// The music fades in from the clock's start; the first beat's click follows one frame later.
	EXPECT_EQ(Samples[0], 0.0f);
	// The tone peaks near 0.3, so only the 0.5 click can lift the left sample of frame 800 above
	// 0.4.
	EXPECT_GT(Samples[2 * 800], 0.4f);
	size_t NonZero = 0;
	for (float S : Samples) NonZero += S != 0.0f;
	// About 3.65 s of music in 10 s is some 36 percent of the samples; the 10 ms clicks alone stay
	// far below a third.
	EXPECT_GT(NonZero, Samples.size() / 3) << "the music is in the file";
}

TEST(WavWriterAudioDevice, UnwritablePathFallsBackToTheNullDevice)
{
	FAudioDeviceSettings Settings = FixedStep();
	// Directories cannot be created under /proc, so opening the file fails even for root.
	Settings.OutputPath = "/proc/no/such/dir/out.wav";
	TUniquePtr<FAudioDevice> Device = FAudioDevice::Create(EAudioDeviceType::WavWriter, Settings);
	ASSERT_TRUE(Device);
	EXPECT_EQ(Device->GetType(), EAudioDeviceType::Null);
	Frames(*Device, 2);
	EXPECT_EQ(Device->GetSamplePosition(), 1600);
}

// SDL's dummy driver runs the audio callback on its own thread, as a real output does.
TEST(SDLAudioDevice, RendersOnTheCallbackThreadAndDeliversBeatsAfterThem)
{
	// SDL reads the variable while the device opens; it is unset afterwards so that the choice
	// does not reach later tests.
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	FAudioDeviceSettings Settings;
	Settings.CallbackFrames = 256;
	TUniquePtr<FAudioDevice> Device = FAudioDevice::Create(EAudioDeviceType::SDL, Settings);
	unsetenv("SDL_AUDIODRIVER");
	ASSERT_EQ(Device->GetType(), EAudioDeviceType::SDL);
	FQuartzClockManager& Clocks = Device->GetClockManager();
	ASSERT_TRUE(Clocks.CreateClock("Fast", FQuartzClockSettings{}, false));
	Clocks.SetBeatsPerMinute("Fast", FQuartzQuantizationBoundary{}, 1200.0f); // a beat every 2400 samples
	struct FBeat { int64 Sample; int64 Position; int32 Bars; int32 Beat; };
	std::vector<FBeat> Beats;
	Clocks.SubscribeToQuantizationEvent("Fast", EQuartzCommandQuantization::Beat,
		[&](const FAudioEvent& E) { Beats.push_back({E.Sample, Device->GetSamplePosition(), E.Bars, E.Beat}); });
	int64 StartedAt = -1;
	Device->SetTraceHook([&](const char* Name, int64 Sample, const FAudioEvent&) {
		if (std::string(Name) == "ClockStarted") StartedAt = Sample;
	});
	Clocks.StartClock("Fast");
	// Six beats need only about 0.25 s of audio; the deadline keeps a stalled callback from
	// hanging the test.
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (Beats.size() < 6 && std::chrono::steady_clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		Device->PumpEvents();
	}
	// Beats and StartedAt are destroyed before Device, which was declared first, so the device is
	// closed while what its hooks capture still exists.
	Device->Close();
	ASSERT_GE(Beats.size(), 6u);
	ASSERT_GE(StartedAt, 0);
	for (size_t K = 0; K < Beats.size(); ++K)
	{
		EXPECT_EQ(Beats[K].Sample, StartedAt + 2400 * (int64)K);
		EXPECT_LT(Beats[K].Sample, Beats[K].Position);
		// Bars and beats count from 1, four beats to a bar: K = 5 is bar 2, beat 2.
		EXPECT_EQ(Beats[K].Bars, (int32)K / 4 + 1);
		EXPECT_EQ(Beats[K].Beat, (int32)K % 4 + 1);
	}
}
