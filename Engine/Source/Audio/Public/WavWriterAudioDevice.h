#pragma once
#include "NullAudioDevice.h"

typedef struct sf_private_tag SNDFILE;

// Offline device that writes its output to a 32-bit float stereo WAV file.
// The file holds no time stamp, so equal runs give equal files.
class FWavWriterAudioDevice : public FNullAudioDevice
{
public:
	explicit FWavWriterAudioDevice(const FAudioDeviceSettings& InSettings);
	~FWavWriterAudioDevice() override;

	// Opens Settings.OutputPath for writing; false (and logged) when it cannot.
	bool Open() override;
	// Finishes the file.
	void Close() override;
	EAudioDeviceType GetType() const override { return EAudioDeviceType::WavWriter; }

protected:
	void OnRendered(const float* Interleaved, int32 NumFrames) override;

private:
	SNDFILE* File = nullptr;
	bool bWriteFailed = false;
};
