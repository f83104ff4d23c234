/*
 * Plays the engine's sound through SDL, which calls AudioCallback whenever it needs another block.
 * Open and Close can be repeated, and a failed Open leaves nothing half open.
 */
#include "SDLAudioDevice.h"
#include "AudioLog.h"
#include <SDL.h>
#include <algorithm>

FSDLAudioDevice::FSDLAudioDevice(const FAudioDeviceSettings& InSettings) : FAudioDevice(InSettings) {}

FSDLAudioDevice::~FSDLAudioDevice() { Close(); }

bool FSDLAudioDevice::Open()
{
	Close();
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
	{
		UE_LOG(LogAudio, Warning, "SDL audio is not available: %s", SDL_GetError());
		return false;
	}
	bSubsystemStarted = true;
	SDL_AudioSpec Wanted{};
	Wanted.freq = GetSampleRate();
	Wanted.format = AUDIO_F32SYS;
	Wanted.channels = 2;
	// Clamped to what the 16-bit field and the device can sensibly take: 16 becomes 64 and 20000
	// becomes 8192.
	Wanted.samples = (Uint16)std::clamp(GetSettings().CallbackFrames, 64, 8192);
	Wanted.callback = &FSDLAudioDevice::AudioCallback;
	Wanted.userdata = this;
	SDL_AudioSpec Obtained{};
	// No format changes allowed: SDL converts to the hardware, so the mixer
	// always runs at the device rate in stereo float.
	DeviceId = SDL_OpenAudioDevice(nullptr, 0, &Wanted, &Obtained, 0);
	if (DeviceId == 0)
	{
		UE_LOG(LogAudio, Warning, "Cannot open SDL audio output: %s", SDL_GetError());
		Close();
		return false;
	}
	UE_LOG(LogAudio, Log, "SDL audio output '%s' open: %d Hz, %d frames per block", SDL_GetCurrentAudioDriver(), Obtained.freq,
		(int)Obtained.samples);
	// SDL opens a device paused, so no callback comes until this call.
	SDL_PauseAudioDevice(DeviceId, 0);
	return true;
}

void FSDLAudioDevice::Close()
{
	if (DeviceId != 0)
	{
		// The device closes before the subsystem, and once this returns SDL makes no more
		// callbacks into this object.
		SDL_CloseAudioDevice(DeviceId);
		DeviceId = 0;
	}
	if (bSubsystemStarted)
	{
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		bSubsystemStarted = false;
	}
}

void FSDLAudioDevice::AudioCallback(void* UserData, uint8* Stream, int Length)
{
	FSDLAudioDevice* Device = static_cast<FSDLAudioDevice*>(UserData);
	// Length is in bytes and a stereo float frame takes 8, so 4096 bytes make 512 frames.
	Device->RenderBlock(reinterpret_cast<float*>(Stream), Length / (int)(2 * sizeof(float)));
}
