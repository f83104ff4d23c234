#pragma once
#include "AudioDevice.h"
#include "Containers/Map.h"
#include "Delegates/Delegate.h"
#include "UObject/GCObject.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UAudioComponent;
class UWorld;

// The engine's main audio device and the game-thread services around it:
// the frame hooks that render and deliver its audio, the routing of voice
// events to their audio components, the trace and the references that keep
// playing components alive. Game thread only.
class FAudioDeviceManager : public FGCObject
{
public:
	static FAudioDeviceManager& Get();

	// The main device, or null before start-up and after shut-down.
	static FAudioDevice* GetMainAudioDevice() { return Get().Device.get(); }

	// Which device the command line asks for: -audiofile=PATH the WAV writer,
	// else -nosound the null device, else the SDL output. -fps=N (a whole
	// number) renders exactly 1/N s of samples per frame. A path that climbs
	// with ".." is refused (logged) and the null device is used.
	static EAudioDeviceType ParseCommandLine(const TCHAR* CommandLine, FAudioDeviceSettings& OutSettings);

	// Opens the device the command line names and hooks it into the frame loop.
	void Startup(const TCHAR* CommandLine);
	// The same with a device made by the caller (tests).
	void StartupWithDevice(TUniquePtr<FAudioDevice> InDevice);
	// Stops every sound, closes the device and unhooks it.
	void Shutdown();
	bool IsStarted() const { return Device != nullptr; }

	// One frame of the loop: the game thread takes the audio's events at the
	// start of the frame, and the offline devices render the frame at its end.
	void BeginFrame();
	void EndFrame();

	// Audio components with a voice are reported here so that they are told
	// when it starts and ends and are kept alive while it plays.
	void RegisterVoice(FAudioVoiceHandle Voice, UAudioComponent* Component);
	void UnregisterVoice(FAudioVoiceHandle Voice);
	int32 GetNumActiveComponents() const { return Voices.Num(); }

	void AddReferencedObjects(FReferenceCollector& Collector) override;
	FString GetReferencerName() const override { return "FAudioDeviceManager"; }

private:
	FAudioDeviceManager() = default;
	void Hook();
	void OnDeviceEvent(const FAudioEvent& Event);
	void OnWorldBeginTearDown(UWorld* World);
	static uint64 VoiceKey(FAudioVoiceHandle Voice) { return ((uint64)(uint32)Voice.Index << 32) | Voice.Serial; }

	TUniquePtr<FAudioDevice> Device;
	int32 ListenerHandle = 0;
	FDelegateHandle BeginFrameHandle;
	FDelegateHandle EndFrameHandle;
	FDelegateHandle TearDownHandle;
	TMap<uint64, UAudioComponent*> Voices;
};
