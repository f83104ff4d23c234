#pragma once
#include "Sound/AudioFaderCurve.h"

// How a voice plays its buffer.
struct FAudioPlayParams
{
	// Seconds into the sound where playback begins.
	float StartTime = 0.0f;
	float VolumeMultiplier = 1.0f;
	// The voice rises from silence to FadeVolumeLevel over FadeInDuration seconds, then holds it.
	float FadeInDuration = 0.0f;
	float FadeVolumeLevel = 1.0f;
	EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear;
};
