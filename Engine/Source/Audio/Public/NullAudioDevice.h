#pragma once
#include "AudioDevice.h"

// Renders on the game thread and discards the output; the base of the
// offline devices. In fixed step every frame lasts exactly 1/N s: frame f
// renders floor((f + 1) * Rate / N) - floor(f * Rate / N) samples, so the
// fractional remainder carries and a run is reproducible to the sample.
class FNullAudioDevice : public FAudioDevice
{
public:
	static constexpr int32 MaxBlockFrames = 1024;

	explicit FNullAudioDevice(const FAudioDeviceSettings& InSettings);

	bool Open() override { return true; }
	EAudioDeviceType GetType() const override { return EAudioDeviceType::Null; }
	// Fixed step: one frame's samples (DeltaSeconds is ignored). Otherwise
	// DeltaSeconds of samples, with the fraction carried to the next frame.
	void AdvanceFrame(double DeltaSeconds) override;

	// Renders exactly Count samples, in blocks of at most MaxBlockFrames.
	void RenderSamples(int64 Count);
	int32 GetFixedStepFramesPerSecond() const { return GetSettings().FixedStepFramesPerSecond; }
	int64 GetFixedStepFrame() const { return FixedStepFrame; }

protected:
	// Each rendered block, interleaved stereo.
	virtual void OnRendered(const float* Interleaved, int32 NumFrames) {}

private:
	TArray<float> Scratch;
	int64 FixedStepFrame = 0;
	double CarriedSamples = 0.0;
};
