/*
 * Gives the audio tests their temporary folders, sound files, device settings and a search through
 * captured output.
 */
#include "AudioTestSupport.h"
#include <atomic>
#include <unistd.h>

namespace AudioTest
{
FTempDir::FTempDir()
{
	static std::atomic<int> Counter{0};
	// The process id keeps parallel test runs apart, the counter the folders within one run.
	Path = std::filesystem::temp_directory_path() / ("bf_audio_" + std::to_string(getpid()) + "_" + std::to_string(Counter++));
	std::filesystem::create_directories(Path);
}

FTempDir::~FTempDir()
{
	std::error_code Ec;
	// The error_code overload reports a failed removal without throwing, which a destructor must
	// not do.
	std::filesystem::remove_all(Path, Ec);
}

bool WriteSound(const std::string& Path, const std::vector<float>& Interleaved, int Channels, int SampleRate, int Format)
{
	SF_INFO Info{};
	Info.channels = Channels;
	Info.samplerate = SampleRate;
	Info.format = Format;
	SNDFILE* File = sf_open(Path.c_str(), SFM_WRITE, &Info);
	if (!File) return false;
	const sf_count_t Frames = (sf_count_t)Interleaved.size() / Channels;
	const bool bOk = sf_writef_float(File, Interleaved.data(), Frames) == Frames;
	// sf_close stands first so that the file is closed even after a short write.
	return sf_close(File) == 0 && bOk;
}

std::vector<float> Ramp(int64 Frames, float Step)
{
	std::vector<float> Out((size_t)Frames);
	for (int64 I = 0; I < Frames; ++I) Out[(size_t)I] = (float)(I + 1) * Step;
	return Out;
}

int64 FCaptureAudioDevice::FirstNonZeroFrame(int64 From) const
{
	// Output holds two floats a frame; a From past the end gives -1.
	for (int64 I = From; I < (int64)Output.size() / 2; ++I)
		if (Output[(size_t)(2 * I)] != 0.0f) return I;
	return -1;
}

FAudioDeviceSettings FixedStep(int32 SampleRate, int32 Fps)
{
	FAudioDeviceSettings S;
	S.SampleRate = SampleRate;
	S.FixedStepFramesPerSecond = Fps;
	return S;
}
}
