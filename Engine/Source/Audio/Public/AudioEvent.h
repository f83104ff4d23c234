#pragma once
#include "AudioVoiceHandle.h"
#include "Sound/QuartzQuantizationUtilities.h"
#include "UObject/NameTypes.h"

enum class EAudioEventType : uint8
{
	Metronome,    // a grid boundary of a clock that has subscribers
	Command,      // progress of a quantized command
	ClockStarted, // started or resumed
	ClockPaused,
	ClockStopped,
	SoundStarted, // a voice's first sample
	SoundFinished // a voice has ended (played out, stopped or cancelled); its slot is free
};

// One event from the render path to the game thread. Sample is the device
// sample at which it happened.
struct FAudioEvent
{
	EAudioEventType Type = EAudioEventType::Metronome;
	int64 Sample = 0;
	FName ClockName;
	EQuartzCommandQuantization Quantization = EQuartzCommandQuantization::None;
	int32 Bars = 0;
	int32 Beat = 0;
	float BeatFraction = 0.0f;
	EQuartzCommandDelegateSubType CommandSubType = EQuartzCommandDelegateSubType::Count;
	uint32 CommandId = 0;
	FAudioVoiceHandle Voice;

	// Short name for logs and the trace ("Beat", "CommandStarted", ...).
	const char* GetName() const;
};
