/*
 * Renders audio at the pace of the frame tick, in blocks of at most MaxBlockFrames, and passes
 * each block to OnRendered.
 */
#include "NullAudioDevice.h"
#include <algorithm>
#include <cmath>

FNullAudioDevice::FNullAudioDevice(const FAudioDeviceSettings& InSettings) : FAudioDevice(InSettings)
{
	Scratch.resize(2 * MaxBlockFrames);
}

void FNullAudioDevice::RenderSamples(int64 Count)
{
	while (Count > 0)
	{
		const int32 N = (int32)std::min<int64>(Count, MaxBlockFrames);
		RenderBlock(Scratch.GetData(), N);
		OnRendered(Scratch.GetData(), N);
		Count -= N;
	}
}

void FNullAudioDevice::AdvanceFrame(double DeltaSeconds)
{
	const int64 Fps = GetFixedStepFramesPerSecond();
	const int64 Rate = GetSampleRate();
	if (Fps > 0)
	{
		// Taking the difference of two running totals loses no samples: 44100 Hz at 24 frames per
		// second gives 1837, then 1838, and so on in turn.
		const int64 Before = FixedStepFrame * Rate / Fps;
		++FixedStepFrame;
		RenderSamples(FixedStepFrame * Rate / Fps - Before);
		return;
	}
	if (!(DeltaSeconds > 0.0)) return;
	const double Wanted = CarriedSamples + DeltaSeconds * (double)Rate;
	const int64 Whole = (int64)std::floor(Wanted);
	// The part of a sample left over is added to the next frame, so short frames don't drift.
	CarriedSamples = Wanted - (double)Whole;
	RenderSamples(Whole);
}
