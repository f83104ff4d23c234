/*
 * Turns a sound file or raw interleaved samples into an immutable buffer at the sample rate the
 * caller asks for. LoadFromFile decodes the whole file with libsndfile and hands the samples to
 * FromSamples, which validates them, resamples with libsamplerate if the rates differ and fills in
 * the buffer. A failure at either stage is logged and gives null, so callers never receive a
 * partly filled buffer.
 */
#include "Sound/SoundBuffer.h"
#include "AudioLog.h"
#include <samplerate.h>
#include <sndfile.h>
#include <cmath>
#include <memory>

DEFINE_LOG_CATEGORY(LogAudio)

namespace
{
// A corrupt header may claim any length: read in chunks up to this many frames.
constexpr int64 MaxDecodedFrames = int64(192000) * 60 * 60 * 3;
constexpr sf_count_t ReadChunkFrames = 65536;

// Lets unique_ptr close the file on every return path of LoadFromFile.
struct FSndFileCloser
{
	void operator()(SNDFILE* File) const { sf_close(File); }
};

// Resamples interleaved frames in one pass; false on a library error.
bool Resample(const TArray<float>& In, int32 NumChannels, int32 FromRate, int32 ToRate, TArray<float>& Out, FString& OutError)
{
	const int64 InFrames = (int64)In.size() / NumChannels;
	const double Ratio = (double)ToRate / (double)FromRate;
	// Rounded up with 16 frames to spare: 1000 frames from 44100 to 48000 Hz give 1088.4, so 1089
	// + 16 = 1105.
	const int64 OutCapacity = (int64)std::ceil(InFrames * Ratio) + 16;
	Out.assign((size_t)(OutCapacity * NumChannels), 0.0f);

	SRC_DATA Data{};
	Data.data_in = In.data();
	Data.data_out = Out.data();
	Data.input_frames = (long)InFrames;
	Data.output_frames = (long)OutCapacity;
	Data.src_ratio = Ratio;
	Data.end_of_input = 1;
	const int Error = src_simple(&Data, SRC_SINC_MEDIUM_QUALITY, NumChannels);
	if (Error != 0)
	{
		OutError = src_strerror(Error);
		return false;
	}
	// Drops the unused tail, which would otherwise play as silence and lengthen the sound.
	Out.resize((size_t)Data.output_frames_gen * NumChannels);
	return true;
}
}

TSharedPtr<const FSoundBuffer> FSoundBuffer::FromSamples(TArray<float> Interleaved, int32 InNumChannels, int32 InSampleRate,
	int32 TargetSampleRate, const FString& DebugName)
{
	// The channel test must come before the modulo, which would divide by zero.
	if (InNumChannels <= 0 || InSampleRate <= 0 || TargetSampleRate <= 0 || Interleaved.empty() || Interleaved.size() % InNumChannels != 0)
	{
		UE_LOG(LogAudio, Error, "Sound '%s': invalid sample data (%d channels, %d Hz, %zu samples)", *DebugName, InNumChannels,
			InSampleRate, Interleaved.size());
		return nullptr;
	}
	std::shared_ptr<FSoundBuffer> Buffer(new FSoundBuffer);
	Buffer->NumChannels = InNumChannels;
	Buffer->SourceSampleRate = InSampleRate;
	Buffer->SampleRate = TargetSampleRate;
	Buffer->Name = DebugName;
	if (InSampleRate == TargetSampleRate)
	{
		Buffer->Samples = std::move(Interleaved);
	}
	else
	{
		FString Error;
		if (!Resample(Interleaved, InNumChannels, InSampleRate, TargetSampleRate, Buffer->Samples, Error))
		{
			UE_LOG(LogAudio, Error, "Sound '%s': resampling %d Hz to %d Hz failed: %s", *DebugName, InSampleRate, TargetSampleRate, *Error);
			return nullptr;
		}
	}
	// Counted after resampling, so this is in frames at SampleRate, not at SourceSampleRate.
	Buffer->NumFrames = (int64)Buffer->Samples.size() / InNumChannels;
	return TSharedPtr<const FSoundBuffer>(std::move(Buffer));
}

TSharedPtr<const FSoundBuffer> FSoundBuffer::LoadFromFile(const FString& Path, int32 TargetSampleRate)
{
	SF_INFO Info{};
	std::unique_ptr<SNDFILE, FSndFileCloser> File(sf_open(*Path, SFM_READ, &Info));
	if (!File)
	{
		UE_LOG(LogAudio, Error, "Cannot open sound '%s': %s", *Path, sf_strerror(nullptr));
		return nullptr;
	}
	if (Info.channels <= 0 || Info.samplerate <= 0)
	{
		UE_LOG(LogAudio, Error, "Sound '%s' has no usable format (%d channels, %d Hz)", *Path, Info.channels, Info.samplerate);
		return nullptr;
	}

	TArray<float> Samples;
	// The header's length is only a hint, so the reservation stops at 64 chunks.
	if (Info.frames > 0) Samples.reserve((size_t)std::min<int64>(Info.frames, ReadChunkFrames * 64) * Info.channels);
	int64 Frames = 0;
	for (;;)
	{
		const size_t Old = Samples.size();
		Samples.resize(Old + (size_t)ReadChunkFrames * Info.channels);
		const sf_count_t Got = sf_readf_float(File.get(), Samples.data() + Old, ReadChunkFrames);
		// Cuts the chunk back to what was read; a negative count adds nothing. A file of 70000
		// frames reads 65536, 4464, then 0, which ends the loop.
		Samples.resize(Old + (size_t)std::max<sf_count_t>(Got, 0) * Info.channels);
		if (Got <= 0) break;
		Frames += Got;
		if (Frames > MaxDecodedFrames)
		{
			UE_LOG(LogAudio, Error, "Sound '%s' is longer than the decoder accepts", *Path);
			return nullptr;
		}
	}
	// A short read looks the same for end of file and for a decoding error, so the library is
	// asked which it was.
	if (sf_error(File.get()) != SF_ERR_NO_ERROR)
	{
		UE_LOG(LogAudio, Error, "Decoding sound '%s' failed: %s", *Path, sf_strerror(File.get()));
		return nullptr;
	}
	if (Frames == 0)
	{
		UE_LOG(LogAudio, Error, "Sound '%s' holds no audio frames", *Path);
		return nullptr;
	}
	return FromSamples(std::move(Samples), Info.channels, Info.samplerate, TargetSampleRate, Path);
}
