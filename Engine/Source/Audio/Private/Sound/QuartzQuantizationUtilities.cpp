/*
 * Registers the clock system's enums, structs and delegates with the reflection system, so that
 * scripts and the editor can use them by name. It has no logic of its own; the clock manager and
 * the handles give these values their meaning.
 */
#include "Sound/QuartzQuantizationUtilities.h"
#include "Sound/AudioFaderCurve.h"

// The numeric order matters to the manager: it refuses metronome subscriptions from Tick upwards
// and uses the lower values as bit positions in a 32-bit mask. A new note division therefore has
// to come before Tick.
IMPLEMENT_UENUM(EQuartzCommandQuantization, "/Script/Engine", "Bar", "Beat", "ThirtySecondNote", "SixteenthNote", "EighthNote",
	"QuarterNote", "HalfNote", "WholeNote", "DottedSixteenthNote", "DottedEighthNote", "DottedQuarterNote", "DottedHalfNote",
	"DottedWholeNote", "SixteenthNoteTriplet", "EighthNoteTriplet", "QuarterNoteTriplet", "HalfNoteTriplet", "Tick", "Count", "None")
IMPLEMENT_UENUM(EQuarztQuantizationReference, "/Script/Engine", "BarRelative", "TransportRelative", "CurrentTimeRelative", "Count")
IMPLEMENT_UENUM(EQuartzTimeSignatureQuantization, "/Script/Engine", "HalfNote", "QuarterNote", "EighthNote", "SixteenthNote",
	"ThirtySecondNote", "Count")
IMPLEMENT_UENUM(EQuartzCommandDelegateSubType, "/Script/Engine", "CommandOnFailedToQueue", "CommandOnQueued", "CommandOnCanceled",
	"CommandOnAboutToStart", "CommandOnStarted", "Count")
IMPLEMENT_UENUM(EAudioFaderCurve, "/Script/Engine", "Linear", "Logarithmic", "SCurve", "Sin", "Count")

IMPLEMENT_USTRUCT(FQuartzPulseOverrideStep, "/Script/Engine")
{
	BF_PROPERTY(NumberOfPulses, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(PulseDuration, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_USTRUCT(FQuartzTimeSignature, "/Script/Engine")
{
	BF_PROPERTY(NumBeats, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(BeatType, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(OptionalPulseOverride, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_USTRUCT(FQuartzClockSettings, "/Script/Engine")
{
	BF_PROPERTY(TimeSignature, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bIgnoreLevelChange, CPF_Edit | CPF_BlueprintVisible);
}

// QueueCommand applies the reset flag first, then resume, and only then tests whether the clock is
// running. A command with both resume and cancel-if-not-running can thus start a stopped clock and
// still be accepted.
IMPLEMENT_USTRUCT(FQuartzQuantizationBoundary, "/Script/Engine")
{
	BF_PROPERTY(Quantization, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Multiplier, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(CountingReferencePoint, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bFireOnClockStart, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bCancelCommandIfClockIsNotRunning, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bResetClockOnQueued, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bResumeClockOnQueued, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_USTRUCT(FQuartzTransportTimeStamp, "/Script/Engine")
{
	BF_PROPERTY(Bars, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Beat, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(BeatFraction, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Seconds, CPF_Edit | CPF_BlueprintVisible);
}

// The metronome names follow the order in which the clock handle passes its values: clock,
// division, bars, beat and beat fraction.
IMPLEMENT_DYNAMIC_DELEGATE(FOnQuartzMetronomeEventBP, "/Script/Engine", "ClockName", "QuantizationType", "NumBars", "Beat", "BeatFraction")
IMPLEMENT_DYNAMIC_DELEGATE(FOnQuartzCommandEventBP, "/Script/Engine", "EventType", "Name")
