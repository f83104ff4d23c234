/*
 * Turns sample positions into musical ones and back with whole-number arithmetic, so long runs
 * gather no rounding drift. The position in beats at sample S is (S * MilliBPM - X0) /
 * SamplesPerMinuteMilli; starting, resuming and changing tempo all work by setting or shifting X0.
 * Activate must come first, as it sets the sample rate and a starting tempo. From that formula
 * NextBoundary finds where a quantized command lands, EmitMetronome queues grid ticks, and
 * PublishTimestamp hands the position to readers on other threads through a sequence counter.
 */
#include "Quartz/QuartzClock.h"
#include <algorithm>
#include <cmath>

using int128 = FQuartzClock::int128;

namespace
{
// C++ division cuts toward zero; here -7 / 2 must give -4, not -3, since a position can be
// negative.
int128 FloorDiv(int128 A, int128 B)
{
	int128 Q = A / B;
	if ((A % B != 0) && ((A < 0) != (B < 0))) --Q;
	return Q;
}

int128 CeilDiv(int128 A, int128 B) { return -FloorDiv(-A, B); }

int128 Gcd(int128 A, int128 B)
{
	if (A < 0) A = -A;
	if (B < 0) B = -B;
	while (B != 0)
	{
		int128 T = A % B;
		A = B;
		B = T;
	}
	return A == 0 ? 1 : A;
}

void Reduce(int128& P, int128& Q)
{
	const int128 G = Gcd(P, Q);
	P /= G;
	Q /= G;
}

// Beat type as a fraction of a whole note: 1 / Denominator.
int128 BeatTypeDenominator(EQuartzTimeSignatureQuantization BeatType)
{
	switch (BeatType)
	{
	case EQuartzTimeSignatureQuantization::HalfNote: return 2;
	case EQuartzTimeSignatureQuantization::EighthNote: return 8;
	case EQuartzTimeSignatureQuantization::SixteenthNote: return 16;
	case EQuartzTimeSignatureQuantization::ThirtySecondNote: return 32;
	default: return 4;
	}
}

// Note value as a fraction of a whole note.
bool NoteValue(EQuartzCommandQuantization Q, int128& Num, int128& Den)
{
	using E = EQuartzCommandQuantization;
	switch (Q)
	{
	case E::ThirtySecondNote: Num = 1; Den = 32; return true;
	case E::SixteenthNote: Num = 1; Den = 16; return true;
	case E::EighthNote: Num = 1; Den = 8; return true;
	case E::QuarterNote: Num = 1; Den = 4; return true;
	case E::HalfNote: Num = 1; Den = 2; return true;
	case E::WholeNote: Num = 1; Den = 1; return true;
	case E::DottedSixteenthNote: Num = 3; Den = 32; return true;
	case E::DottedEighthNote: Num = 3; Den = 16; return true;
	case E::DottedQuarterNote: Num = 3; Den = 8; return true;
	case E::DottedHalfNote: Num = 3; Den = 4; return true;
	case E::DottedWholeNote: Num = 3; Den = 2; return true;
	case E::SixteenthNoteTriplet: Num = 1; Den = 24; return true;
	case E::EighthNoteTriplet: Num = 1; Den = 12; return true;
	case E::QuarterNoteTriplet: Num = 1; Den = 6; return true;
	case E::HalfNoteTriplet: Num = 1; Den = 3; return true;
	default: return false;
	}
}
}

int64 FQuartzClock::ToMilliBPM(float BeatsPerMinute)
{
	// Zero means a tempo that can't be used: NaN, infinite, zero or negative. 120.5 becomes
	// 120500.
	if (!(BeatsPerMinute > 0.0f) || !std::isfinite(BeatsPerMinute)) return 0;
	return (int64)std::llround((double)BeatsPerMinute * 1000.0);
}

// The length comes out in beats as P / Q. An eighth-note triplet over quarter-note beats is 1/12 *
// 4 = 1/3 of a beat. On false the outputs aren't set.
bool FQuartzClock::GridLength(EQuartzCommandQuantization Quantization, int32 InNumBeats, EQuartzTimeSignatureQuantization InBeatType,
	int128& OutP, int128& OutQ)
{
	if (Quantization == EQuartzCommandQuantization::Bar)
	{
		OutP = std::max(InNumBeats, 1);
		OutQ = 1;
		return true;
	}
	if (Quantization == EQuartzCommandQuantization::Beat)
	{
		OutP = 1;
		OutQ = 1;
		return true;
	}
	int128 Num, Den;
	if (!NoteValue(Quantization, Num, Den)) return false;
	// Beats = (Num / Den) / (1 / BeatDen).
	OutP = Num * BeatTypeDenominator(InBeatType);
	OutQ = Den;
	Reduce(OutP, OutQ);
	return true;
}

void FQuartzClock::Activate(FName InName, int32 InNumBeats, EQuartzTimeSignatureQuantization InBeatType, int32 InSampleRate)
{
	Name = InName;
	bActive = true;
	State = EState::Stopped;
	NumBeats = std::max(InNumBeats, 1);
	BeatType = InBeatType;
	SampleRate = InSampleRate;
	// Samples per minute times 1000, to match a tempo in thousandths. At 48000 Hz and 120 BPM a
	// beat is 2880000000 / 120000 = 24000 samples.
	SamplesPerMinuteMilli = (int64)InSampleRate * 60000;
	MilliBPM = 120000;
	MetronomeMask = 0;
	Stop();
}

void FQuartzClock::Deactivate()
{
	Stop();
	bActive = false;
	MetronomeMask = 0;
}

void FQuartzClock::SetTimeSignature(int32 InNumBeats, EQuartzTimeSignatureQuantization InBeatType)
{
	NumBeats = std::max(InNumBeats, 1);
	BeatType = InBeatType;
}

void FQuartzClock::SetBeatsPerMinute(float BeatsPerMinute, int64 Sample)
{
	const int64 NewD = ToMilliBPM(BeatsPerMinute);
	if (NewD <= 0 || NewD == MilliBPM) return;
	if (State != EState::Stopped)
	{
		// Keep the position at the change: (S * D - X0) / N must not move.
		const int64 S = FrozenSample(Sample);
		// At 48000 Hz and sample 24000 with X0 = 0, going from 120 to 60 BPM makes X0 -1440000000,
		// and the position is still one beat.
		X0 += (int128)S * (NewD - MilliBPM);
	}
	MilliBPM = NewD;
}

void FQuartzClock::Start(int64 Sample)
{
	if (State == EState::Running) return;
	if (State == EState::Paused)
	{
		// Moves the origin by the length of the pause at the current tempo, so the position goes
		// on from where it froze.
		X0 += (int128)(Sample - PauseSample) * MilliBPM;
		PausedSamples += Sample - PauseSample;
		State = EState::Running;
		return;
	}
	State = EState::Running;
	StartSample = Sample;
	PausedSamples = 0;
	// Puts beat 0 at the start sample; with the indices at 0, the first tick falls on it.
	X0 = (int128)Sample * MilliBPM;
	for (int64& I : NextIndex) I = 0;
}

void FQuartzClock::Pause(int64 Sample)
{
	if (State != EState::Running) return;
	State = EState::Paused;
	PauseSample = Sample;
}

void FQuartzClock::Stop()
{
	State = EState::Stopped;
	X0 = 0;
	StartSample = PauseSample = PausedSamples = 0;
	for (int64& I : NextIndex) I = 0;
}

int128 FQuartzClock::PositionNumerator(int64 Sample) const
{
	return (int128)FrozenSample(Sample) * MilliBPM - X0;
}

int64 FQuartzClock::SampleOf(const FBeatPosition& P) const
{
	// The position formula solved for S, rounded down. Because samples are whole numbers, a
	// boundary at or past a sample never rounds to one before it.
	return (int64)FloorDiv(P.Den * X0 + P.Num * SamplesPerMinuteMilli, P.Den * MilliBPM);
}

int64 FQuartzClock::FirstIndexAtOrAfter(int32 Grid, int64 Sample) const
{
	int128 P, Q;
	GridLength((EQuartzCommandQuantization)Grid, NumBeats, BeatType, P, Q);
	// Smallest j with j * P / Q >= A / N.
	return (int64)std::max<int128>(0, CeilDiv(PositionNumerator(Sample) * Q, P * SamplesPerMinuteMilli));
}

void FQuartzClock::SetMetronomeMask(uint32 Mask, int64 Sample)
{
	// Only grids just switched on get a new index; those already running keep theirs, so no tick
	// repeats or drops out.
	const uint32 Added = Mask & ~MetronomeMask;
	MetronomeMask = Mask;
	if (State == EState::Stopped) return;
	for (int32 G = 0; G < NumGrids; ++G)
		if (Added & (1u << G)) NextIndex[G] = FirstIndexAtOrAfter(G, Sample);
}

FQuartzClock::FBeatPosition FQuartzClock::NextBoundary(const FQuartzQuantizationBoundary& Boundary, int64 Sample) const
{
	const int64 N = SamplesPerMinuteMilli;
	int128 P, Q;
	if (!GridLength(Boundary.Quantization, NumBeats, BeatType, P, Q))
	{
		// No grid means no waiting: a zero step returns the current position below.
		P = 0;
		Q = 1;
	}
	// Multiplier to a thousandth.
	const int64 Milli = (int64)std::llround((double)Boundary.Multiplier * 1000.0);
	// Half of a 4-beat bar gives P / Q = 4 * 500 / 1000 = 2 beats. A multiplier of zero or less
	// counts as 1.
	if (Milli > 0 && Milli != 1000)
	{
		P *= Milli;
		Q *= 1000;
		Reduce(P, Q);
	}
	// A boundary P lands at or after the sample exactly when P >= A / N.
	const int128 A = PositionNumerator(Sample);
	if (P == 0) return FBeatPosition{A, N};

	if (Boundary.CountingReferencePoint == EQuarztQuantizationReference::CurrentTimeRelative)
	{
		// A / N + P / Q.
		return FBeatPosition{A * Q + P * N, (int128)N * Q};
	}
	// A grid longer than a bar counts from the clock's start.
	if (Boundary.CountingReferencePoint == EQuarztQuantizationReference::TransportRelative || P > Q * NumBeats)
	{
		const int128 J = std::max<int128>(0, CeilDiv(A * Q, P * N));
		return FBeatPosition{J * P, Q};
	}
	// Bar relative: the grid restarts at the bar line before the sample; a
	// step that would cross the next bar line lands on it.
	const int128 BarStart = std::max<int128>(0, FloorDiv(A, (int128)N * NumBeats)) * NumBeats;
	const int128 J = std::max<int128>(0, CeilDiv((A - BarStart * N) * Q, P * N));
	const int128 Num = BarStart * Q + J * P;
	const int128 NextBar = (BarStart + NumBeats) * Q;
	// With 4 beats to the bar, a 3-beat grid and position 3.5, J is 2 and gives beat 6, so the bar
	// line at 4 wins.
	return FBeatPosition{std::min(Num, NextBar), Q};
}

void FQuartzClock::EmitMetronome(int64 End, TAudioSpscQueue<FAudioEvent>& Events)
{
	if (State != EState::Running || MetronomeMask == 0) return;
	for (int32 G = 0; G < NumGrids; ++G)
	{
		if (!(MetronomeMask & (1u << G))) continue;
		int128 P, Q;
		if (!GridLength((EQuartzCommandQuantization)G, NumBeats, BeatType, P, Q)) continue;
		for (;;)
		{
			// NextIndex lives on between calls, so each block goes on where the last one ended.
			// End itself belongs to the next block.
			const FBeatPosition Pos{(int128)NextIndex[G] * P, Q};
			const int64 S = SampleOf(Pos);
			if (S >= End) break;
			const int128 Whole = FloorDiv(Pos.Num, Pos.Den);
			FAudioEvent E;
			E.Type = EAudioEventType::Metronome;
			E.Sample = S;
			E.ClockName = Name;
			E.Quantization = (EQuartzCommandQuantization)G;
			// Bars and beats count from 1: whole beat 5 with 4 beats to the bar is bar 2, beat 2.
			E.Bars = (int32)(Whole / NumBeats) + 1;
			E.Beat = (int32)(Whole % NumBeats) + 1;
			E.BeatFraction = (float)((double)(Pos.Num - Whole * Pos.Den) / (double)Pos.Den);
			Events.Enqueue(E);
			++NextIndex[G];
		}
	}
}

FQuartzTransportTimeStamp FQuartzClock::TimestampAt(int64 Sample) const
{
	FQuartzTransportTimeStamp T;
	if (State == EState::Stopped) return T;
	const int128 A = std::max<int128>(0, PositionNumerator(Sample));
	const int128 N = SamplesPerMinuteMilli;
	const int128 Whole = A / N;
	T.Bars = (int32)(Whole / NumBeats) + 1;
	T.Beat = (int32)(Whole % NumBeats) + 1;
	// Converting to float can round a fraction just under 1 up to 1, so it is capped at the
	// largest float below it.
	T.BeatFraction = std::min((float)((double)(A - Whole * N) / (double)N), 0.99999994f);
	T.Seconds = (float)((double)(FrozenSample(Sample) - StartSample - PausedSamples) / SampleRate);
	return T;
}

void FQuartzClock::PublishTimestamp(int64 Sample)
{
	const FQuartzTransportTimeStamp T = TimestampAt(Sample);
	// An odd number means a write is under way. The separate load and store are enough only while
	// one thread publishes.
	const uint32 Seq = Sequence.load(std::memory_order_relaxed);
	Sequence.store(Seq + 1, std::memory_order_relaxed);
	// Keeps the field writes from showing before the odd number does.
	std::atomic_thread_fence(std::memory_order_release);
	PubBars.store(T.Bars, std::memory_order_relaxed);
	PubBeat.store(T.Beat, std::memory_order_relaxed);
	PubFraction.store(T.BeatFraction, std::memory_order_relaxed);
	PubSeconds.store(T.Seconds, std::memory_order_relaxed);
	Sequence.store(Seq + 2, std::memory_order_release);
}

FQuartzTransportTimeStamp FQuartzClock::ReadTimestamp() const
{
	FQuartzTransportTimeStamp T;
	for (;;)
	{
		const uint32 S1 = Sequence.load(std::memory_order_acquire);
		if (S1 & 1u) continue;
		T.Bars = PubBars.load(std::memory_order_relaxed);
		T.Beat = PubBeat.load(std::memory_order_relaxed);
		T.BeatFraction = PubFraction.load(std::memory_order_relaxed);
		T.Seconds = PubSeconds.load(std::memory_order_relaxed);
		std::atomic_thread_fence(std::memory_order_acquire);
		// An unchanged even number means the four fields come from one publish; otherwise the read
		// starts over.
		if (Sequence.load(std::memory_order_relaxed) == S1) return T;
	}
}
