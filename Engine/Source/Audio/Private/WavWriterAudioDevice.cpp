/*
 * Records the offline device's rendered audio into a float WAV file. Open creates the file at the
 * device's sample rate, OnRendered appends each block, and Close, also run by the destructor,
 * finishes it.
 */
#include "WavWriterAudioDevice.h"
#include "AudioLog.h"
#include <sndfile.h>
#include <filesystem>

FWavWriterAudioDevice::FWavWriterAudioDevice(const FAudioDeviceSettings& InSettings) : FNullAudioDevice(InSettings) {}

FWavWriterAudioDevice::~FWavWriterAudioDevice() { Close(); }

bool FWavWriterAudioDevice::Open()
{
	// Reopening finishes the previous file first, so its handle is not leaked.
	Close();
	const FString& Path = GetSettings().OutputPath;
	if (Path.IsEmpty())
	{
		UE_LOG(LogAudio, Error, "WAV output needs a file path");
		return false;
	}
	std::error_code Ec;
	const std::filesystem::path Parent = std::filesystem::path(*Path).parent_path();
	// A bare file name has no parent to create. Errors in Ec are not reported here; sf_open then
	// fails and logs.
	if (!Parent.empty()) std::filesystem::create_directories(Parent, Ec);
	SF_INFO Info{};
	Info.samplerate = GetSampleRate();
	Info.channels = 2;
	Info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
	File = sf_open(*Path, SFM_WRITE, &Info);
	if (!File)
	{
		UE_LOG(LogAudio, Error, "Cannot write WAV output '%s': %s", *Path, sf_strerror(nullptr));
		return false;
	}
	// The PEAK chunk carries the time of writing; leave it out.
	sf_command(File, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
	bWriteFailed = false;
	return true;
}

void FWavWriterAudioDevice::Close()
{
	if (!File) return;
	sf_close(File);
	// Makes a repeated Close harmless.
	File = nullptr;
}

void FWavWriterAudioDevice::OnRendered(const float* Interleaved, int32 NumFrames)
{
	if (!File || bWriteFailed) return;
	if (sf_writef_float(File, Interleaved, NumFrames) != NumFrames)
	{
		// Stops further writes, so a full disk logs once rather than per block.
		bWriteFailed = true;
		UE_LOG(LogAudio, Error, "Writing WAV output '%s' failed: %s", *GetSettings().OutputPath, sf_strerror(File));
	}
}
