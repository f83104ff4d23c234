#pragma once
#include "AudioDeviceSettings.h"
#include "AudioEvent.h"
#include "AudioPlayParams.h"
#include "AudioSpscQueue.h"
#include "Containers/Array.h"
#include "Quartz/QuartzClockManager.h"
#include "Templates/SharedPointer.h"
#include <atomic>
#include <functional>
#include <map>

class FAudioMixer;
class FSoundBuffer;
struct FAudioCommand;
enum class EAudioCommandType : uint8;

// Reports each event delivered on the game thread: its name and device sample.
using FAudioTraceHook = std::function<void(const char* EventName, int64 Sample, const FAudioEvent& Event)>;

// An audio output with its mixer and clock manager.
//
// Threads: the game thread calls the public methods; the render path
// (RenderBlock) runs on the output's thread, or on the game thread for the
// offline devices. Requests cross to the render path through one
// single-producer queue and events come back through another; the render path
// allocates nothing and takes no lock.
class FAudioDevice
{
public:
	// Makes and opens a device. SDL falls back to the null device when no
	// output opens, and so does the WAV writer when its file cannot be written.
	static TUniquePtr<FAudioDevice> Create(EAudioDeviceType Type, const FAudioDeviceSettings& Settings);

	explicit FAudioDevice(const FAudioDeviceSettings& InSettings);
	virtual ~FAudioDevice();
	FAudioDevice(const FAudioDevice&) = delete;
	FAudioDevice& operator=(const FAudioDevice&) = delete;

	virtual bool Open() = 0;
	virtual void Close() {}
	virtual EAudioDeviceType GetType() const = 0;
	// Offline devices render the frame's samples here; a real-time output renders on its own.
	virtual void AdvanceFrame(double DeltaSeconds) {}

	int32 GetSampleRate() const { return Settings.SampleRate; }
	const FAudioDeviceSettings& GetSettings() const { return Settings; }
	// Samples rendered since the device opened.
	int64 GetSamplePosition() const { return SamplePosition.load(std::memory_order_acquire); }
	FQuartzClockManager& GetClockManager() { return *ClockManager; }

	// Plays a sound from the next rendered block. Invalid handle when no voice is free.
	FAudioVoiceHandle PlaySound(TSharedPtr<const FSoundBuffer> Sound, const FAudioPlayParams& Params);
	// Plays a sound on the clock's next boundary, sample-exact. OnCommandEvent
	// receives the command's progress (queued, about to start, started or cancelled).
	FAudioVoiceHandle PlaySoundQuantized(TSharedPtr<const FSoundBuffer> Sound, const FAudioPlayParams& Params, FName ClockName,
		const FQuartzQuantizationBoundary& Boundary, FAudioEventCallback OnCommandEvent = {});
	void StopSound(FAudioVoiceHandle Voice);
	void SetSoundPaused(FAudioVoiceHandle Voice, bool bPaused);
	void SetSoundVolume(FAudioVoiceHandle Voice, float Volume);
	// True from Play until the game thread has been told the voice ended.
	bool IsSoundActive(FAudioVoiceHandle Voice) const;

	// Delivers, in sample order, every event whose sample has been rendered
	// (Sample < GetSamplePosition()); later ones wait for a later call. Call once per frame.
	void PumpEvents();
	int32 AddEventListener(FAudioEventCallback Listener);
	void RemoveEventListener(int32 Handle);
	void SetTraceHook(FAudioTraceHook Hook) { TraceHook = std::move(Hook); }

protected:
	// The render path: NumFrames interleaved stereo frames into Out.
	void RenderBlock(float* Out, int32 NumFrames);

private:
	friend class FQuartzClockManager;
	bool SendCommand(const FAudioCommand& Command);
	void SendVoiceCommand(EAudioCommandType Type, FAudioVoiceHandle Voice, float Value, bool bFlag);
	void ExecuteCommand(const FAudioCommand& Command, int64 Sample);
	FAudioVoiceHandle AllocateVoice(TSharedPtr<const FSoundBuffer> Sound);
	void ReleaseVoice(FAudioVoiceHandle Voice);

	struct FGameVoice
	{
		TSharedPtr<const FSoundBuffer> Sound;
		uint32 Serial = 0;
		bool bInUse = false;
	};

	FAudioDeviceSettings Settings;
	TUniquePtr<TAudioSpscQueue<FAudioCommand>> Commands;
	TAudioSpscQueue<FAudioEvent> Events;
	TUniquePtr<FAudioMixer> Mixer;
	TUniquePtr<FQuartzClockManager> ClockManager;

	// Render path.
	int64 RenderSample = 0;
	std::atomic<int64> SamplePosition{0};

	// Game thread.
	TArray<FGameVoice> GameVoices;
	TArray<FAudioEvent> Undelivered;
	std::map<int32, FAudioEventCallback> Listeners;
	int32 NextListener = 1;
	FAudioTraceHook TraceHook;
	uint64 ReportedDropped = 0;
};
