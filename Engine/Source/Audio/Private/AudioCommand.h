#pragma once
#include "AudioPlayParams.h"
#include "AudioVoiceHandle.h"
#include "Sound/QuartzQuantizationUtilities.h"
#include "UObject/NameTypes.h"

class FSoundBuffer;

enum class EAudioCommandType : uint8
{
	PlayVoice,
	PlayVoiceQuantized,
	StopVoice,
	PauseVoice,
	SetVoiceVolume,
	CreateClock,
	RemoveClock,
	StartClock,
	PauseClock,
	StopClock,
	SetTempoQuantized,
	SetMetronomeMask
};

// One request from the game thread to the render path, copied through the
// command queue. Fields beyond Type are used as the type needs them.
struct FAudioCommand
{
	EAudioCommandType Type = EAudioCommandType::PlayVoice;
	FAudioVoiceHandle Voice;
	const FSoundBuffer* Buffer = nullptr;
	FAudioPlayParams Play;
	float Value = 0.0f;
	bool bFlag = false;
	int32 Clock = INDEX_NONE;
	FName ClockName;
	int32 NumBeats = 4;
	EQuartzTimeSignatureQuantization BeatType = EQuartzTimeSignatureQuantization::QuarterNote;
	FQuartzQuantizationBoundary Boundary;
	uint32 CommandId = 0;
	uint32 Mask = 0;
};
