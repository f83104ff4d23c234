#pragma once
#include "Containers/String.h"

enum class EAudioDeviceType : uint8
{
	SDL,      // the default output; falls back to Null when no output opens
	Null,     // renders and discards
	WavWriter // renders into a WAV file
};

struct FAudioDeviceSettings
{
	int32 SampleRate = 48000;
	int32 NumVoices = 32;
	// Frames per SDL callback.
	int32 CallbackFrames = 512;
	// Fixed step: frames of exactly 1/N s. 0 renders by the frame's delta time.
	int32 FixedStepFramesPerSecond = 0;
	// Output of the WAV writer.
	FString OutputPath;
	int32 CommandQueueCapacity = 4096;
	int32 EventQueueCapacity = 8192;
};
