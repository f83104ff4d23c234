/*
 * Runs clocks on a null device in fixed steps and checks that beats fall on exact samples, through
 * long runs, pauses, tempo changes and restarts. A recorder subscribes to the beats and stores
 * each one with the device position before and during its delivery; a checker then compares the
 * list with sample numbers worked out in whole numbers. The order is to create the clock stopped,
 * subscribe, set the tempo if needed, and start, so that beat 0 is recorded too.
 */
#include "AudioTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace AudioTest;

namespace
{
const FName ClockName("TestClock");

struct FDeliveredBeat
{
	int64 Sample;
	int32 Bars;
	int32 Beat;
	float Fraction;
	int64 PositionAtDelivery;
	int64 PreviousPosition; // rendered position at the previous frame's delivery
};

// Runs a 4/4 clock on a null device in fixed step and records every delivered beat.
struct FBeatRecorder
{
	// The subscription keeps this pointer, so the recorder must stay at one address and outlive
	// the frames run on the device. The clock is created stopped, which lets a test choose the
	// tempo before the first beat.
	explicit FBeatRecorder(FAudioDevice& InDevice) : Device(InDevice)
	{
		FQuartzClockManager& Clocks = Device.GetClockManager();
		EXPECT_TRUE(Clocks.CreateClock(ClockName, FQuartzClockSettings{}, false));
		Clocks.SubscribeToQuantizationEvent(ClockName, EQuartzCommandQuantization::Beat, [this](const FAudioEvent& E) {
			Beats.push_back({E.Sample, E.Bars, E.Beat, E.BeatFraction, Device.GetSamplePosition(), PreviousPosition});
		});
	}

	void Frames(int32 Count)
	{
		for (int32 I = 0; I < Count; ++I)
		{
			Frame(Device);
			// Updated after Frame returns, so a callback running inside Frame still sees where the
			// previous frame ended. Tests have to step through this method, or the lateness check
			// compares against an old position.
			PreviousPosition = Device.GetSamplePosition();
		}
	}

	FAudioDevice& Device;
	std::vector<FDeliveredBeat> Beats;
	int64 PreviousPosition = 0;
};

// Every beat k: on its exact sample, numbered bar k/4+1 beat k%4+1, delivered in
// the first frame after the audio passed it; none missing or doubled.
void ExpectBeats(const std::vector<FDeliveredBeat>& Beats, int64 FirstK, int64 LastK, const std::function<int64(int64)>& Expected)
{
	// The count is checked first because the loop indexes Beats by K. A failed ASSERT leaves this
	// helper only, and the calling test goes on.
	ASSERT_EQ((int64)Beats.size(), LastK - FirstK + 1);
	for (int64 K = FirstK; K <= LastK; ++K)
	{
		const FDeliveredBeat& B = Beats[(size_t)(K - FirstK)];
		ASSERT_EQ(B.Sample, Expected(K)) << "beat " << K;
		ASSERT_EQ(B.Bars, (int32)(K / 4) + 1) << "beat " << K;
		ASSERT_EQ(B.Beat, (int32)(K % 4) + 1) << "beat " << K;
		ASSERT_EQ(B.Fraction, 0.0f);
		ASSERT_LT(B.Sample, B.PositionAtDelivery) << "delivered before the audio reached it, beat " << K;
		ASSERT_GE(B.Sample, B.PreviousPosition) << "delivered a frame late, beat " << K;
	}
}
}

struct FTempoCase
{
	float BeatsPerMinute;
	// The same tempo in thousandths, as a whole number. 133.7f is really about 133.699997, and an
	// expectation computed from that would be almost four samples off after an hour.
	int64 MilliBPM;
};

void PrintTo(const FTempoCase& C, std::ostream* Os) { *Os << C.BeatsPerMinute << " BPM"; }

class QuartzClockHourTest : public ::testing::TestWithParam<FTempoCase>
{
};

TEST_P(QuartzClockHourTest, EveryBeatOfAnHourFallsOnItsExactSample)
{
	const FTempoCase Case = GetParam();
	FNullAudioDevice Device(FixedStep(48000, 60));
	FBeatRecorder Rec(Device);
	FQuartzClockManager& Clocks = Device.GetClockManager();
	Clocks.SetBeatsPerMinute(ClockName, FQuartzQuantizationBoundary{}, Case.BeatsPerMinute);
	Rec.Frames(7); // the clock starts at sample 5600, not at zero
	Clocks.StartClock(ClockName);
	const int64 Start = Device.GetSamplePosition();
	ASSERT_EQ(Start, 5600);
	Rec.Frames(60 * 60 * 60);

	const int64 End = Device.GetSamplePosition();
	ASSERT_EQ(End, Start + 48000LL * 3600);
	auto Expected = [&](int64 K) { return BeatSample(Start, K, 48000, Case.MilliBPM); };
	// Finds the last beat that lies before End. A beat exactly on End belongs to the next block:
	// at 120 BPM beat 7200 falls there, so LastK is 7199.
	int64 LastK = 0;
	while (Expected(LastK + 1) < End) ++LastK;
	ExpectBeats(Rec.Beats, 0, LastK, Expected);

	// The transport position after the last frame: one hour in, inside beat floor(hour * BPM / 60).
	const FQuartzTransportTimeStamp T = Clocks.GetCurrentTimestamp(ClockName);
	// Beats passed are samples * BPM / (rate * 60), with both sides scaled by 1000 for MilliBPM.
	// At 133.7 BPM an hour holds exactly 8022 beats, which gives bar 2006, beat 3, fraction 0.
	const __int128 Num = (__int128)(End - Start) * Case.MilliBPM;
	const __int128 Den = (__int128)48000 * 60000;
	const int64 BeatAtEnd = (int64)(Num / Den);
	EXPECT_FLOAT_EQ(T.Seconds, 3600.0f);
	EXPECT_EQ(T.Bars, (int32)(BeatAtEnd / 4) + 1);
	EXPECT_EQ(T.Beat, (int32)(BeatAtEnd % 4) + 1);
	EXPECT_NEAR(T.BeatFraction, (double)(Num % Den) / (double)Den, 1e-6);
}

// Names are built from MilliBPM because a test name cannot hold the dot of 133.7.
INSTANTIATE_TEST_SUITE_P(Tempos, QuartzClockHourTest,
	::testing::Values(FTempoCase{100.0f, 100000}, FTempoCase{120.0f, 120000}, FTempoCase{133.7f, 133700}),
	[](const ::testing::TestParamInfo<FTempoCase>& I) { return "Bpm" + std::to_string(I.param.MilliBPM); });

TEST(QuartzClock, PauseAndResumeKeepTheCountAndShiftLaterBeats)
{
	FNullAudioDevice Device(FixedStep(48000, 60));
	FBeatRecorder Rec(Device);
	FQuartzClockManager& Clocks = Device.GetClockManager();
	Clocks.SetBeatsPerMinute(ClockName, FQuartzQuantizationBoundary{}, 133.7f);
	Clocks.StartClock(ClockName);
	Rec.Frames(100); // to sample 80000: beats 0..3 are out, beat 4 (86163) is not
	ASSERT_EQ(Rec.Beats.size(), 4u);
	Clocks.PauseClock(ClockName);
	const FQuartzTransportTimeStamp AtPause = Clocks.GetCurrentTimestamp(ClockName);
	Rec.Frames(37);
	EXPECT_EQ(Rec.Beats.size(), 4u) << "a paused clock beats";
	const FQuartzTransportTimeStamp DuringPause = Clocks.GetCurrentTimestamp(ClockName);
	EXPECT_EQ(DuringPause.Bars, AtPause.Bars);
	EXPECT_EQ(DuringPause.Beat, AtPause.Beat);
	EXPECT_EQ(DuringPause.BeatFraction, AtPause.BeatFraction);
	EXPECT_EQ(DuringPause.Seconds, AtPause.Seconds);
	Clocks.StartClock(ClockName); // resumes
	Rec.Frames(163);

	const int64 Paused = 37 * 800;
	// The pause begins at sample 80000, so beats from 4 on move by its full length of 29600
	// samples: beat 4 goes from 86163 to 115763. The earlier beats stay where they were.
	auto Expected = [&](int64 K) { return BeatSample(0, K, 48000, 133700) + (K >= 4 ? Paused : 0); };
	int64 LastK = 0;
	while (Expected(LastK + 1) < Device.GetSamplePosition()) ++LastK;
	ExpectBeats(Rec.Beats, 0, LastK, Expected);
	// Clock time leaves the pause out: 300 frames ran, 37 of them paused, so 263 * 800 / 48000 is
	// about 4.38 s.
	EXPECT_FLOAT_EQ(Clocks.GetCurrentTimestamp(ClockName).Seconds, (float)((300 - 37) * 800) / 48000.0f);
}

TEST(QuartzClock, TempoChangeOnABarKeepsThePositionAndCountsOnExactly)
{
	FNullAudioDevice Device(FixedStep(48000, 60));
	FBeatRecorder Rec(Device);
	FQuartzClockManager& Clocks = Device.GetClockManager();
	Clocks.SetBeatsPerMinute(ClockName, FQuartzQuantizationBoundary{}, 120.0f);
	Clocks.StartClock(ClockName);
	Rec.Frames(150); // 120000: in bar 2
	std::vector<EQuartzCommandDelegateSubType> Progress;
	int64 StartedAt = -1;
	Clocks.SetBeatsPerMinute(ClockName, FQuartzQuantizationBoundary(EQuartzCommandQuantization::Bar), 133.7f, [&](const FAudioEvent& E) {
		Progress.push_back(E.CommandSubType);
		if (E.CommandSubType == EQuartzCommandDelegateSubType::CommandOnStarted) StartedAt = E.Sample;
	});
	Rec.Frames(450);

	// Bar 3 begins at beat 8 = 192000 under the old tempo; from there the new one counts.
	EXPECT_EQ(StartedAt, 192000);
	EXPECT_EQ(Progress, (std::vector<EQuartzCommandDelegateSubType>{EQuartzCommandDelegateSubType::CommandOnQueued,
							EQuartzCommandDelegateSubType::CommandOnAboutToStart, EQuartzCommandDelegateSubType::CommandOnStarted}));
	// Beat 8 is the last one placed by the old tempo, at 8 * 24000 = 192000. Later beats count
	// from that sample, not from zero, so beat 9 falls at 192000 + 21540 = 213540.
	auto Expected = [](int64 K) { return K <= 8 ? K * 24000 : BeatSample(192000, K - 8, 48000, 133700); };
	int64 LastK = 0;
	while (Expected(LastK + 1) < Device.GetSamplePosition()) ++LastK;
	ExpectBeats(Rec.Beats, 0, LastK, Expected);
}

TEST(QuartzClock, StoppedClockReportsZeroAndRestartsFromBarOne)
{
	FNullAudioDevice Device(FixedStep(48000, 60));
	FBeatRecorder Rec(Device);
	FQuartzClockManager& Clocks = Device.GetClockManager();
	EXPECT_TRUE(Clocks.GetCurrentTimestamp(ClockName).IsZero());
	Clocks.StartClock(ClockName); // default tempo 120
	Rec.Frames(200);
	Clocks.StopClock(ClockName, true);
	Rec.Frames(3);
	EXPECT_TRUE(Clocks.GetCurrentTimestamp(ClockName).IsZero());
	// Taken after the three frames that follow the stop, so a beat still on its way is not
	// mistaken for the first one after the restart.
	const size_t Before = Rec.Beats.size();
	Clocks.StartClock(ClockName);
	const int64 Restart = Device.GetSamplePosition();
	Rec.Frames(40);
	// 40 frames are 32000 samples, enough for the beats at 0 and 24000 after the restart, which
	// are indexed below.
	ASSERT_GT(Rec.Beats.size(), Before + 1);
	EXPECT_EQ(Rec.Beats[Before].Sample, Restart);
	EXPECT_EQ(Rec.Beats[Before].Bars, 1);
	EXPECT_EQ(Rec.Beats[Before].Beat, 1);
	EXPECT_EQ(Rec.Beats[Before + 1].Sample, Restart + 24000);
}

TEST(QuartzClock, ClockKeepsItsSettingsUnlessToldToOverride)
{
	FNullAudioDevice Device(FixedStep());
	FQuartzClockManager& Clocks = Device.GetClockManager();
	FQuartzClockSettings Settings;
	Settings.bIgnoreLevelChange = true;
	Settings.TimeSignature.NumBeats = 3;
	ASSERT_TRUE(Clocks.CreateClock("Democlock", Settings, false));
	// Left at its defaults, which differ from Settings in both fields changed above, so the checks
	// can tell whose values the clock holds.
	FQuartzClockSettings Other;
	ASSERT_TRUE(Clocks.CreateClock("DEMOCLOCK", Other, false)); // names ignore case: the same clock
	ASSERT_NE(Clocks.GetClockSettings("Democlock"), nullptr);
	EXPECT_TRUE(Clocks.GetClockSettings("Democlock")->bIgnoreLevelChange);
	EXPECT_EQ(Clocks.GetClockSettings("Democlock")->TimeSignature.NumBeats, 3);

	// Three beats to the bar: the fourth beat opens bar 2.
	std::vector<std::pair<int32, int32>> Seen;
	Clocks.SubscribeToQuantizationEvent("Democlock", EQuartzCommandQuantization::Beat,
		[&](const FAudioEvent& E) { Seen.emplace_back(E.Bars, E.Beat); });
	Clocks.StartClock("Democlock");
	Frames(Device, 100); // 80000 samples: beats at 0, 24000, 48000, 72000
	EXPECT_EQ(Seen, (std::vector<std::pair<int32, int32>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}}));

	ASSERT_TRUE(Clocks.CreateClock("Democlock", Other, true));
	EXPECT_FALSE(Clocks.GetClockSettings("Democlock")->bIgnoreLevelChange);
	// A tempo of zero and an unknown clock are both refused through the return value.
	EXPECT_FALSE(Clocks.SetBeatsPerMinute("Democlock", FQuartzQuantizationBoundary{}, 0.0f));
	EXPECT_FALSE(Clocks.SetBeatsPerMinute("NoSuchClock", FQuartzQuantizationBoundary{}, 120.0f));
}
