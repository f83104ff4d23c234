#pragma once
#include "Containers/Array.h"
#include "Containers/String.h"
#include "Templates/SharedPointer.h"

// A decoded sound: interleaved float frames at the device's sample rate.
// Immutable once made, so the render path may read it without a lock.
class FSoundBuffer
{
public:
	// Decodes WAV, FLAC or Ogg Vorbis with libsndfile and resamples to
	// TargetSampleRate. A missing or undecodable file is logged under LogAudio
	// and gives a null pointer.
	static TSharedPtr<const FSoundBuffer> LoadFromFile(const FString& Path, int32 TargetSampleRate);

	// Wraps samples already in memory (interleaved), resampling when the rates differ.
	static TSharedPtr<const FSoundBuffer> FromSamples(TArray<float> Interleaved, int32 NumChannels, int32 SampleRate,
		int32 TargetSampleRate, const FString& DebugName = FString());

	int32 GetNumChannels() const { return NumChannels; }
	int32 GetSampleRate() const { return SampleRate; }
	int64 GetNumFrames() const { return NumFrames; }
	double GetDuration() const { return SampleRate > 0 ? (double)NumFrames / SampleRate : 0.0; }
	const float* GetData() const { return Samples.GetData(); }
	// Rate the source was decoded at, before resampling.
	int32 GetSourceSampleRate() const { return SourceSampleRate; }
	const FString& GetName() const { return Name; }

private:
	FSoundBuffer() = default;

	TArray<float> Samples;
	int32 NumChannels = 0;
	int32 SampleRate = 0;
	int32 SourceSampleRate = 0;
	int64 NumFrames = 0;
	FString Name;
};
