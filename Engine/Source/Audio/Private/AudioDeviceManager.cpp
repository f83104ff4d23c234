/*
 * Opens the one audio device, hooks it to the engine's frame and world delegates, and routes its
 * events to the components that own the sounding voices. Startup reads the command line, builds a
 * device and hands it to StartupWithDevice, which hooks it up; Shutdown undoes those hooks.
 * Between the two, the voice map links a voice to its component: components register after a play,
 * and a finish event or a stop takes the entry out.
 */
#include "AudioDeviceManager.h"
#include "AudioLog.h"
#include "Components/AudioComponent.h"
#include "Engine/WorldDelegates.h"
#include "EngineTrace.h"
#include "Misc/App.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"
#include <cmath>

namespace
{
// True when no part of the path is "..".
bool IsPathWithoutParentSteps(const FString& Path)
{
	// Both kinds of slash split the path, and only a whole part equal to '..' counts: 'a/../b' is
	// refused while 'a..b' passes. An empty path passes here, so the caller tests for that first.
	const std::string S(*Path);
	size_t Begin = 0;
	while (Begin <= S.size())
	{
		size_t End = S.find_first_of("/\\", Begin);
		if (End == std::string::npos) End = S.size();
		if (S.compare(Begin, End - Begin, "..") == 0 && End - Begin == 2) return false;
		Begin = End + 1;
	}
	return true;
}
}

FAudioDeviceManager& FAudioDeviceManager::Get()
{
	static FAudioDeviceManager Manager;
	return Manager;
}

EAudioDeviceType FAudioDeviceManager::ParseCommandLine(const TCHAR* CommandLine, FAudioDeviceSettings& OutSettings)
{
	const TCHAR* Cmd = CommandLine ? CommandLine : "";
	double Fps = 0.0;
	// Only a whole number of frames from 1 to 100000 turns on fixed stepping; fps=29.97 leaves the
	// setting as it was.
	if (FParse::Value(Cmd, "fps=", Fps) && Fps > 0.0 && Fps == std::floor(Fps) && Fps <= 100000.0)
		OutSettings.FixedStepFramesPerSecond = (int32)Fps;
	FString File;
	// A file name outranks -nosound, and a refused one gives the null device, not the speakers.
	if (FParse::Value(Cmd, "audiofile=", File))
	{
		if (File.IsEmpty()) UE_LOG(LogAudio, Error, "-audiofile= names no file; using the null device");
		else if (!IsPathWithoutParentSteps(File)) UE_LOG(LogAudio, Error, "-audiofile=%s refused: the path may not climb with '..'; using the null device", *File);
		else
		{
			OutSettings.OutputPath = File;
			return EAudioDeviceType::WavWriter;
		}
		return EAudioDeviceType::Null;
	}
	return FParse::Param(Cmd, "nosound") ? EAudioDeviceType::Null : EAudioDeviceType::SDL;
}

void FAudioDeviceManager::Startup(const TCHAR* CommandLine)
{
	FAudioDeviceSettings Settings;
	const EAudioDeviceType Type = ParseCommandLine(CommandLine, Settings);
	StartupWithDevice(FAudioDevice::Create(Type, Settings));
}

void FAudioDeviceManager::StartupWithDevice(TUniquePtr<FAudioDevice> InDevice)
{
	if (Device) Shutdown();
	Device = std::move(InDevice);
	if (!Device) return;
	// Indexed by the device type's number, so the order must follow EAudioDeviceType.
	static const char* const TypeNames[] = {"SDL output", "null device", "WAV writer"};
	UE_LOG(LogAudio, Log, "Audio: %s at %d Hz%s", TypeNames[(int32)Device->GetType()], Device->GetSampleRate(),
		Device->GetSettings().FixedStepFramesPerSecond > 0 ? *FString::Printf(", %d frames per second", Device->GetSettings().FixedStepFramesPerSecond) : "");
	Hook();
}

// The delegates and the listener hold a raw this, so their handles are kept for Shutdown to
// remove.
void FAudioDeviceManager::Hook()
{
	ListenerHandle = Device->AddEventListener([this](const FAudioEvent& E) { OnDeviceEvent(E); });
	BeginFrameHandle = FCoreDelegates::OnBeginFrame().AddRaw(this, &FAudioDeviceManager::BeginFrame);
	EndFrameHandle = FCoreDelegates::OnEndFrame().AddRaw(this, &FAudioDeviceManager::EndFrame);
	TearDownHandle = FWorldDelegates::OnWorldBeginTearDown.AddLambda([this](UWorld* World) { OnWorldBeginTearDown(World); });
	FEngineTrace::SetAudioPositionProvider([this]() -> int64 { return Device ? Device->GetSamplePosition() : 0; });
}

void FAudioDeviceManager::Shutdown()
{
	if (!Device) return;
	// Components hear that their sound is gone before the device goes.
	TMap<uint64, UAudioComponent*> Playing = Voices;
	for (auto& [Key, Component] : Playing)
		if (Component) Component->OnAudioDeviceShutdown();
	Voices.Empty();
	FCoreDelegates::OnBeginFrame().Remove(BeginFrameHandle);
	FCoreDelegates::OnEndFrame().Remove(EndFrameHandle);
	FWorldDelegates::OnWorldBeginTearDown.Remove(TearDownHandle);
	FEngineTrace::SetAudioPositionProvider(nullptr);
	// The listener goes before Close, so events raised while closing don't reach the manager.
	Device->RemoveEventListener(ListenerHandle);
	Device->Close();
	Device.reset();
}

void FAudioDeviceManager::BeginFrame()
{
	if (Device) Device->PumpEvents();
}

void FAudioDeviceManager::EndFrame()
{
	if (Device) Device->AdvanceFrame(FApp::GetDeltaTime());
}

void FAudioDeviceManager::RegisterVoice(FAudioVoiceHandle Voice, UAudioComponent* Component)
{
	if (Voice.IsValid() && Component) Voices.Add(VoiceKey(Voice), Component);
}

void FAudioDeviceManager::UnregisterVoice(FAudioVoiceHandle Voice) { Voices.Remove(VoiceKey(Voice)); }

void FAudioDeviceManager::OnDeviceEvent(const FAudioEvent& E)
{
	switch (E.Type)
	{
	case EAudioEventType::Metronome:
		if (E.Quantization == EQuartzCommandQuantization::Beat)
			FEngineTrace::Event("Beat", {{"clock", *E.ClockName.ToString()}, {"bar", E.Bars}, {"beat", E.Beat}, {"sample", E.Sample}});
		break;
	case EAudioEventType::ClockStarted:
	case EAudioEventType::ClockPaused:
	case EAudioEventType::ClockStopped:
		FEngineTrace::Event(E.GetName(), {{"clock", *E.ClockName.ToString()}, {"sample", E.Sample}});
		break;
	case EAudioEventType::SoundStarted:
	case EAudioEventType::SoundFinished:
	{
		UAudioComponent** Found = Voices.Find(VoiceKey(E.Voice));
		UAudioComponent* Component = Found ? *Found : nullptr;
		// The entry goes before the component is told, because its finish handler may start a new
		// sound and register again. The pointer was copied out above, as Found points into the
		// map.
		if (E.Type == EAudioEventType::SoundFinished) Voices.Remove(VoiceKey(E.Voice));
		if (!IsValid(Component)) break;
		if (E.Type == EAudioEventType::SoundStarted) Component->OnVoiceStarted(E.Voice, E.Sample);
		else Component->OnVoiceFinished(E.Voice, E.Sample);
		break;
	}
	default: break;
	}
}

void FAudioDeviceManager::OnWorldBeginTearDown(UWorld* World)
{
	// Stop unregisters the voice and so changes the map, hence the walk over a copy.
	TMap<uint64, UAudioComponent*> Playing = Voices;
	for (auto& [Key, Component] : Playing)
		if (IsValid(Component) && Component->GetWorld() == World && !Component->bPersistAcrossLevelTransition) Component->Stop();
}

void FAudioDeviceManager::AddReferencedObjects(FReferenceCollector& Collector)
{
	// A component with a registered voice stays referenced, so a sound no one else holds can play
	// to its end.
	for (auto& [Key, Component] : Voices) Collector.AddReferencedObject(Component);
}
