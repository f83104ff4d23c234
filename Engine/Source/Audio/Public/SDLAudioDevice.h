#pragma once
#include "AudioDevice.h"

// The default output: SDL2 pulls stereo float blocks, and the render path
// runs inside SDL's audio callback thread.
class FSDLAudioDevice : public FAudioDevice
{
public:
	explicit FSDLAudioDevice(const FAudioDeviceSettings& InSettings);
	~FSDLAudioDevice() override;

	// False (and logged) when SDL has no output to give.
	bool Open() override;
	// Stops the callback thread; after it no render runs.
	void Close() override;
	EAudioDeviceType GetType() const override { return EAudioDeviceType::SDL; }

private:
	static void AudioCallback(void* UserData, uint8* Stream, int Length);

	uint32 DeviceId = 0;
	bool bSubsystemStarted = false;
};
