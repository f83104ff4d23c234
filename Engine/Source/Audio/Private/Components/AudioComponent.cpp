/*
 * Plays one sound at a time for a component and keeps the handle of its current voice. Play and
 * PlayQuantized both go through PrepareToPlay, then ask the device for a voice and store it with
 * TakeVoice, which registers it with the device manager. The manager sends start and finish events
 * back here, and they count only if their voice is still the current one. StopVoice ends a voice
 * silently, while Stop and a natural finish also go through Finished, which traces, broadcasts and
 * may destroy the component.
 */
#include "Components/AudioComponent.h"
#include "AudioDeviceManager.h"
#include "AudioLog.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineTrace.h"
#include "Quartz/QuartzClockHandle.h"
#include "Quartz/QuartzCommandCallback.h"
#include "Sound/SoundBase.h"

IMPLEMENT_DYNAMIC_DELEGATE(FOnAudioFinished, "/Script/Engine")

IMPLEMENT_UCLASS(UAudioComponent, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(Sound, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
	BF_PROPERTY(VolumeMultiplier, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(PitchMultiplier, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bAutoDestroy, CPF_BlueprintVisible);
	BF_PROPERTY(bIsUISound, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bAllowSpatialization, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(OnAudioFinished, CPF_BlueprintAssignable);
	BF_FUNCTION(SetSound, FUNC_BlueprintCallable | FUNC_Public, "NewSound");
	BF_FUNCTION(SetVolumeMultiplier, FUNC_BlueprintCallable | FUNC_Public, "NewVolumeMultiplier");
	BF_FUNCTION(Play, FUNC_BlueprintCallable | FUNC_Public, "StartTime");
	BF_FUNCTION(PlayQuantized, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "InClockHandle", "InQuantizationBoundary",
		"InDelegate", "InStartTime", "InFadeInDuration", "InFadeVolumeLevel", "InFadeCurve");
	BF_FUNCTION(Stop, FUNC_BlueprintCallable | FUNC_Public);
	BF_FUNCTION(SetPaused, FUNC_BlueprintCallable | FUNC_Public, "bPause");
	BF_FUNCTION(IsPlaying, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public);
}

namespace
{
FString SoundName(const USoundBase* Sound) { return Sound ? Sound->GetPathName() : FString("None"); }

int64 CurrentSample()
{
	const FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	return Device ? Device->GetSamplePosition() : 0;
}
}

UAudioComponent::UAudioComponent() { bAutoActivate = false; }

UWorld* UAudioComponent::GetWorld() const
{
	if (UWorld* World = Super::GetWorld()) return World;
	// A persistent sound plays in whichever world its game instance has now.
	if (bPersistAcrossLevelTransition)
		if (const UGameInstance* GameInstance = GetTypedOuter<UGameInstance>())
			if (UWorld* World = GameInstance->GetWorld()) return World;
	return WorldContext.Get();
}

void UAudioComponent::SetWorldContext(UWorld* InWorld) { WorldContext = InWorld; }

void UAudioComponent::SetSound(USoundBase* NewSound)
{
	// Read before the stop, which clears the voice. The restart is immediate and from the
	// beginning, and OnAudioFinished doesn't fire for the sound that was cut.
	const bool bWasPlaying = IsPlaying();
	if (bWasPlaying) StopVoice();
	Sound = NewSound;
	if (bWasPlaying) Play(0.0f);
}

void UAudioComponent::SetVolumeMultiplier(float NewVolumeMultiplier)
{
	VolumeMultiplier = NewVolumeMultiplier;
	if (FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice()) Device->SetSoundVolume(Voice, VolumeMultiplier);
}

// The checks run before StopVoice, so a failed play leaves the current sound going.
bool UAudioComponent::PrepareToPlay(TSharedPtr<const FSoundBuffer>& OutBuffer)
{
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	if (!Device)
	{
		UE_LOG(LogAudio, Warning, "%s: no audio device to play on", *GetPathName());
		return false;
	}
	if (IsBeingDestroyed()) return false;
	USoundBase* S = Sound.Get();
	// The buffer must come at the device's rate, because the mixer steps one source frame for each
	// output frame.
	OutBuffer = S ? S->GetSoundBuffer(Device->GetSampleRate()) : nullptr;
	if (!OutBuffer)
	{
		UE_LOG(LogAudio, Warning, "%s: %s has nothing to play", *GetPathName(), S ? *S->GetPathName() : "no sound");
		return false;
	}
	// A second play starts the sound again.
	StopVoice();
	return true;
}

void UAudioComponent::TakeVoice(FAudioVoiceHandle NewVoice, float StartTime)
{
	Voice = NewVoice;
	ActiveStartTime = StartTime;
	// -1 stands until OnVoiceStarted brings the real sample.
	StartSample = -1;
	bIsPaused = false;
	FAudioDeviceManager::Get().RegisterVoice(Voice, this);
}

void UAudioComponent::Play(float StartTime)
{
	TSharedPtr<const FSoundBuffer> Buffer;
	if (!PrepareToPlay(Buffer)) return;
	FAudioPlayParams Params;
	Params.StartTime = StartTime;
	Params.VolumeMultiplier = VolumeMultiplier;
	// PrepareToPlay returns true only with a device present, so the pointer needs no check.
	const FAudioVoiceHandle NewVoice = FAudioDeviceManager::GetMainAudioDevice()->PlaySound(Buffer, Params);
	if (NewVoice.IsValid()) TakeVoice(NewVoice, StartTime);
}

void UAudioComponent::PlayQuantized(const UObject*, UQuartzClockHandle*& InClockHandle, FQuartzQuantizationBoundary& InQuantizationBoundary,
	const FOnQuartzCommandEventBP& InDelegate, float InStartTime, float InFadeInDuration, float InFadeVolumeLevel, EAudioFaderCurve InFadeCurve)
{
	if (!IsValid(InClockHandle))
	{
		UE_LOG(LogAudio, Warning, "%s: PlayQuantized without a clock handle", *GetPathName());
		// With no handle there is no clock name to report. Each path that fails in this method
		// tells the delegate, so a caller waiting on the command isn't left hanging.
		InDelegate.ExecuteIfBound(EQuartzCommandDelegateSubType::CommandOnFailedToQueue, NAME_None);
		return;
	}
	const FName ClockName = InClockHandle->GetClockName();
	TSharedPtr<const FSoundBuffer> Buffer;
	if (!PrepareToPlay(Buffer))
	{
		InDelegate.ExecuteIfBound(EQuartzCommandDelegateSubType::CommandOnFailedToQueue, ClockName);
		return;
	}
	FAudioPlayParams Params;
	Params.StartTime = InStartTime;
	Params.VolumeMultiplier = VolumeMultiplier;
	Params.FadeInDuration = InFadeInDuration;
	Params.FadeVolumeLevel = InFadeVolumeLevel;
	Params.FadeCurve = InFadeCurve;
	const FAudioVoiceHandle NewVoice = FAudioDeviceManager::GetMainAudioDevice()->PlaySoundQuantized(
		Buffer, Params, ClockName, InQuantizationBoundary, QuartzCommandCallback(InDelegate));
	if (NewVoice.IsValid()) TakeVoice(NewVoice, InStartTime);
	else InDelegate.ExecuteIfBound(EQuartzCommandDelegateSubType::CommandOnFailedToQueue, ClockName);
}

void UAudioComponent::StopVoice()
{
	if (!Voice.IsValid()) return;
	if (FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice()) Device->StopSound(Voice);
	// Unregistering needs the handle, so it is cleared afterwards. A finish event that comes later
	// for this voice then finds no component.
	FAudioDeviceManager::Get().UnregisterVoice(Voice);
	Voice = FAudioVoiceHandle{};
	bIsPaused = false;
}

void UAudioComponent::Stop()
{
	if (!Voice.IsValid()) return;
	// The voice is gone before the broadcast, so a listener that calls Play gets a new voice that
	// this stop doesn't touch.
	StopVoice();
	Finished(true, CurrentSample());
}

void UAudioComponent::Finished(bool bStopped, int64 Sample)
{
	FEngineTrace::Event("SoundStop", {{"sound", *SoundName(Sound.Get())}, {"startTime", ActiveStartTime}, {"sample", Sample},
		{"reason", bStopped ? "stopped" : "finished"}});
	// Listeners run while the component still exists; one of them may destroy it, hence the check
	// before DestroyComponent.
	OnAudioFinished.Broadcast();
	if (bAutoDestroy && !IsBeingDestroyed()) DestroyComponent();
}

void UAudioComponent::SetPaused(bool bPause)
{
	if (!Voice.IsValid() || bIsPaused == bPause) return;
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	if (!Device) return;
	Device->SetSoundPaused(Voice, bPause);
	bIsPaused = bPause;
	FEngineTrace::Event("SoundPause", {{"sound", *SoundName(Sound.Get())}, {"startTime", ActiveStartTime}, {"paused", bPause},
		{"sample", Device->GetSamplePosition()}});
}

bool UAudioComponent::IsPlaying() const
{
	const FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	return Voice.IsValid() && Device && Device->IsSoundActive(Voice);
}

void UAudioComponent::OnVoiceStarted(FAudioVoiceHandle InVoice, int64 Sample)
{
	if (!(InVoice == Voice)) return;
	StartSample = Sample;
	FEngineTrace::Event("SoundPlay", {{"sound", *SoundName(Sound.Get())}, {"startTime", ActiveStartTime}, {"sample", Sample}});
}

void UAudioComponent::OnVoiceFinished(FAudioVoiceHandle InVoice, int64 Sample)
{
	// Guards the current voice: an event that names another one must not clear it.
	if (!(InVoice == Voice)) return;
	// No unregistering here, as the manager removed the voice before calling.
	Voice = FAudioVoiceHandle{};
	bIsPaused = false;
	Finished(false, Sample);
}

void UAudioComponent::OnAudioDeviceShutdown()
{
	// Only forgets the voice: OnAudioFinished doesn't fire and bAutoDestroy isn't applied.
	Voice = FAudioVoiceHandle{};
	bIsPaused = false;
}

void UAudioComponent::OnUnregister()
{
	// StopVoice rather than Stop, so unregistering the component fires no OnAudioFinished.
	StopVoice();
	Super::OnUnregister();
}

void UAudioComponent::BeginDestroy()
{
	// Does nothing if unregistering already stopped the voice; otherwise it takes this object out
	// of the manager's map before it goes.
	StopVoice();
	Super::BeginDestroy();
}
