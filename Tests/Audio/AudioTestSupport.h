#pragma once
#include "AudioDevice.h"
#include "NullAudioDevice.h"
#include "Sound/SoundBuffer.h"
#include <sndfile.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace AudioTest
{
// A fresh folder per test under the system temp dir, removed at the end.
class FTempDir
{
public:
	FTempDir();
	~FTempDir();
	std::string File(const std::string& Name) const { return (Path / Name).string(); }

private:
	std::filesystem::path Path;
};

// Writes interleaved float samples with libsndfile in the given format.
bool WriteSound(const std::string& Path, const std::vector<float>& Interleaved, int Channels, int SampleRate, int Format);

// Mono float samples i -> (i + 1) * Step: every frame is non-zero and tells its index.
std::vector<float> Ramp(int64 Frames, float Step);

// A null device that keeps everything it renders (interleaved stereo).
class FCaptureAudioDevice : public FNullAudioDevice
{
public:
	using FNullAudioDevice::FNullAudioDevice;
	std::vector<float> Output;

	// Index of the first frame whose left sample is not zero, or -1.
	int64 FirstNonZeroFrame(int64 From = 0) const;

protected:
	void OnRendered(const float* Interleaved, int32 NumFrames) override { Output.insert(Output.end(), Interleaved, Interleaved + 2 * NumFrames); }
};

FAudioDeviceSettings FixedStep(int32 SampleRate = 48000, int32 Fps = 60);

// One game frame as the engine runs it: audio renders the frame, then the game thread takes its events.
inline void Frame(FAudioDevice& Device)
{
	Device.AdvanceFrame(0.0);
	Device.PumpEvents();
}

inline void Frames(FAudioDevice& Device, int32 Count)
{
	for (int32 I = 0; I < Count; ++I) Frame(Device);
}

// Beat k of a clock started at StartSample: StartSample + floor(k * Rate * 60000 / MilliBPM).
inline int64 BeatSample(int64 StartSample, int64 K, int64 Rate, int64 MilliBPM)
{
	return StartSample + (int64)((__int128)K * Rate * 60000 / MilliBPM);
}
}
