#pragma once
#include "Containers/Array.h"
#include "HAL/Platform.h"
#include "UObject/Reflection.h"

// Musical grid a clock command waits for. None and Tick act at once.
enum class EQuartzCommandQuantization : uint8
{
	Bar,
	Beat,
	ThirtySecondNote,
	SixteenthNote,
	EighthNote,
	QuarterNote,
	HalfNote,
	WholeNote,
	DottedSixteenthNote,
	DottedEighthNote,
	DottedQuarterNote,
	DottedHalfNote,
	DottedWholeNote,
	SixteenthNoteTriplet,
	EighthNoteTriplet,
	QuarterNoteTriplet,
	HalfNoteTriplet,
	Tick,
	Count,
	None
};
DECLARE_UENUM(EQuartzCommandQuantization)

// Where a quantized command counts its grid from.
enum class EQuarztQuantizationReference : uint8
{
	BarRelative,       // the grid restarts at every bar line
	TransportRelative, // the grid runs from the clock's start
	CurrentTimeRelative, // one grid length after the moment the command is queued
	Count
};
DECLARE_UENUM(EQuarztQuantizationReference)

// Note value of one beat of the time signature.
enum class EQuartzTimeSignatureQuantization : uint8
{
	HalfNote,
	QuarterNote,
	EighthNote,
	SixteenthNote,
	ThirtySecondNote,
	Count
};
DECLARE_UENUM(EQuartzTimeSignatureQuantization)

// Progress of a quantized command, as reported to its caller.
enum class EQuartzCommandDelegateSubType : uint8
{
	CommandOnFailedToQueue,
	CommandOnQueued,
	CommandOnCanceled,
	CommandOnAboutToStart,
	CommandOnStarted,
	Count
};
DECLARE_UENUM(EQuartzCommandDelegateSubType)

struct FQuartzPulseOverrideStep
{
	DECLARE_USTRUCT_ROOT(FQuartzPulseOverrideStep)

	int32 NumberOfPulses = 1;
	EQuartzCommandQuantization PulseDuration = EQuartzCommandQuantization::Beat;
};

struct FQuartzTimeSignature
{
	DECLARE_USTRUCT_ROOT(FQuartzTimeSignature)

	int32 NumBeats = 4;
	EQuartzTimeSignatureQuantization BeatType = EQuartzTimeSignatureQuantization::QuarterNote;
	// Kept for content that sets it; the beat grid follows NumBeats and BeatType only.
	TArray<FQuartzPulseOverrideStep> OptionalPulseOverride;
};

struct FQuartzClockSettings
{
	DECLARE_USTRUCT_ROOT(FQuartzClockSettings)

	FQuartzTimeSignature TimeSignature;
	// The clock is kept across level changes when set.
	bool bIgnoreLevelChange = false;
};

struct FQuartzQuantizationBoundary
{
	DECLARE_USTRUCT_ROOT(FQuartzQuantizationBoundary)

	EQuartzCommandQuantization Quantization = EQuartzCommandQuantization::None;
	float Multiplier = 1.0f;
	EQuarztQuantizationReference CountingReferencePoint = EQuarztQuantizationReference::BarRelative;
	// A command queued on a stopped clock fires at the clock's start sample.
	bool bFireOnClockStart = true;
	bool bCancelCommandIfClockIsNotRunning = false;
	bool bResetClockOnQueued = false;
	bool bResumeClockOnQueued = false;

	FQuartzQuantizationBoundary() = default;
	FQuartzQuantizationBoundary(EQuartzCommandQuantization InQuantization, float InMultiplier = 1.0f,
		EQuarztQuantizationReference InReference = EQuarztQuantizationReference::BarRelative, bool bInFireOnClockStart = true)
		: Quantization(InQuantization), Multiplier(InMultiplier), CountingReferencePoint(InReference), bFireOnClockStart(bInFireOnClockStart)
	{
	}
};

// A clock's transport position. Bars and Beat count from 1 once the clock has
// started (its first beat is bar 1, beat 1); all zero on a stopped clock.
// Seconds run from the start and leave out paused time.
struct FQuartzTransportTimeStamp
{
	DECLARE_USTRUCT_ROOT(FQuartzTransportTimeStamp)

	int32 Bars = 0;
	int32 Beat = 0;
	float BeatFraction = 0.0f;
	float Seconds = 0.0f;

	bool IsZero() const { return Bars == 0 && Beat == 0 && BeatFraction == 0.0f && Seconds == 0.0f; }
};

// Called on the game thread at every boundary of a subscribed grid: the clock,
// the grid, the bar (from 1), the beat within the bar (from 1) and the fraction of the beat.
DECLARE_DYNAMIC_DELEGATE_FiveParams(FOnQuartzMetronomeEventBP, FName, ClockName, EQuartzCommandQuantization, QuantizationType,
	int32, NumBars, int32, Beat, float, BeatFraction);

// Progress of a quantized command, on the game thread; Name is the clock's.
DECLARE_DYNAMIC_DELEGATE_TwoParams(FOnQuartzCommandEventBP, EQuartzCommandDelegateSubType, EventType, FName, Name);
