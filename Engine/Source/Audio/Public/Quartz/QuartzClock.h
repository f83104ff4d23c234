#pragma once
#include "AudioEvent.h"
#include "AudioSpscQueue.h"
#include "Sound/QuartzQuantizationUtilities.h"
#include <atomic>

// One music clock as it runs on the render path, counting in device samples.
//
// Timing rule: the tempo is taken to a thousandth of a beat per minute
// (MilliBPM = round(BPM * 1000)), so one beat lasts exactly
// Rate * 60000 / MilliBPM samples as a fraction. With the clock started at
// sample S0 and no pause or tempo change since, beat k (k = 0 is bar 1, beat 1)
// falls on sample S0 + floor(k * Rate * 60000 / MilliBPM), computed from k in
// integers, never by adding up durations. A pause shifts every later boundary
// by exactly the paused samples; a tempo change keeps the musical position at
// the sample where it happens and the rule holds from there.
class FQuartzClock
{
public:
	using int128 = __int128;

	// A musical position in beats since the clock's start: Num / Den.
	struct FBeatPosition
	{
		int128 Num = 0;
		int128 Den = 1;
	};

	enum class EState : uint8 { Stopped, Running, Paused };

	static int64 ToMilliBPM(float BeatsPerMinute);
	// Length of one step of a grid in beats, as P / Q; false for None, Tick and Count.
	static bool GridLength(EQuartzCommandQuantization Quantization, int32 NumBeats, EQuartzTimeSignatureQuantization BeatType,
		int128& OutP, int128& OutQ);

	FQuartzClock() = default;
	FQuartzClock(const FQuartzClock&) = delete;
	FQuartzClock& operator=(const FQuartzClock&) = delete;

	// Render path.
	void Activate(FName InName, int32 InNumBeats, EQuartzTimeSignatureQuantization InBeatType, int32 InSampleRate);
	void Deactivate();
	void SetTimeSignature(int32 InNumBeats, EQuartzTimeSignatureQuantization InBeatType);
	void SetBeatsPerMinute(float BeatsPerMinute, int64 Sample);
	void Start(int64 Sample);
	void Pause(int64 Sample);
	void Stop();
	void SetMetronomeMask(uint32 Mask, int64 Sample);

	// The first boundary of the grid whose sample is at or after Sample; a
	// paused clock counts from the sample where it paused.
	FBeatPosition NextBoundary(const FQuartzQuantizationBoundary& Boundary, int64 Sample) const;
	int64 SampleOf(const FBeatPosition& Position) const;
	// Queues a metronome event for every subscribed boundary whose sample is before End.
	void EmitMetronome(int64 End, TAudioSpscQueue<FAudioEvent>& Events);
	FQuartzTransportTimeStamp TimestampAt(int64 Sample) const;
	void PublishTimestamp(int64 Sample);

	bool IsActive() const { return bActive; }
	EState GetState() const { return State; }
	FName GetName() const { return Name; }
	int32 GetNumBeats() const { return NumBeats; }

	// Any thread: the position published after the last rendered block.
	FQuartzTransportTimeStamp ReadTimestamp() const;

private:
	static constexpr int32 NumGrids = (int32)EQuartzCommandQuantization::Tick;

	// Musical position at Sample as A / N beats (A = Sample * MilliBPM - X0).
	int128 PositionNumerator(int64 Sample) const;
	int64 FrozenSample(int64 Sample) const { return State == EState::Paused ? PauseSample : Sample; }
	int64 FirstIndexAtOrAfter(int32 Grid, int64 Sample) const;

	FName Name;
	bool bActive = false;
	EState State = EState::Stopped;
	int32 NumBeats = 4;
	EQuartzTimeSignatureQuantization BeatType = EQuartzTimeSignatureQuantization::QuarterNote;
	int32 SampleRate = 48000;
	int64 SamplesPerMinuteMilli = 0; // N = Rate * 60000
	int64 MilliBPM = 120000;         // D
	// Beat k falls on floor((X0 + k * N) / D).
	int128 X0 = 0;
	int64 StartSample = 0;
	int64 PauseSample = 0;
	int64 PausedSamples = 0;
	uint32 MetronomeMask = 0;
	int64 NextIndex[NumGrids] = {};

	// Seqlock over the published timestamp.
	std::atomic<uint32> Sequence{0};
	std::atomic<int32> PubBars{0};
	std::atomic<int32> PubBeat{0};
	std::atomic<float> PubFraction{0.0f};
	std::atomic<float> PubSeconds{0.0f};
};
