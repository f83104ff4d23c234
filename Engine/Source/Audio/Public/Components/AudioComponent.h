#pragma once
#include "AudioVoiceHandle.h"
#include "Components/SceneComponent.h"
#include "Sound/AudioFaderCurve.h"
#include "Sound/QuartzQuantizationUtilities.h"

class UQuartzClockHandle;
class USoundBase;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnAudioFinished);

// Plays one sound on the main audio device. IsPlaying holds from Play (or
// PlayQuantized) until the sound ends or is stopped; a quantized sound that
// waits for its boundary counts as playing. With bAutoDestroy the component
// is destroyed when its sound ends or is stopped. Without
// bPersistAcrossLevelTransition the sound stops when its world tears down.
UCLASS()
class UAudioComponent : public USceneComponent
{
	DECLARE_UCLASS(UAudioComponent, USceneComponent)
public:
	UAudioComponent();

	TObjectPtr<USoundBase> Sound;
	float VolumeMultiplier = 1.0f;
	// Kept for content; the mixer plays every sound at its own pitch.
	float PitchMultiplier = 1.0f;
	bool bAutoDestroy = false;
	bool bIsUISound = false;
	bool bAllowSpatialization = true;
	bool bPersistAcrossLevelTransition = false;
	FOnAudioFinished OnAudioFinished;

	void SetSound(USoundBase* NewSound);
	void SetVolumeMultiplier(float NewVolumeMultiplier);

	// Starts the sound now, StartTime seconds into it; a sound already playing starts again.
	void Play(float StartTime = 0.0f);
	// Starts the sound on the clock's next boundary, sample-exact, InStartTime
	// seconds into it; InDelegate hears the command's progress. Without a
	// clock handle the command fails to queue.
	void PlayQuantized(const UObject* WorldContextObject, UQuartzClockHandle*& InClockHandle, FQuartzQuantizationBoundary& InQuantizationBoundary,
		const FOnQuartzCommandEventBP& InDelegate, float InStartTime = 0.0f, float InFadeInDuration = 0.0f, float InFadeVolumeLevel = 1.0f,
		EAudioFaderCurve InFadeCurve = EAudioFaderCurve::Linear);
	void Stop();
	void SetPaused(bool bPause);
	bool IsPlaying() const;
	bool IsPaused() const { return bIsPaused; }

	// The world it plays in: its owner's; for a persistent sound its game
	// instance's current world; else the one it was made for.
	UWorld* GetWorld() const override;
	void SetWorldContext(UWorld* InWorld);

	// From the device manager.
	void OnVoiceStarted(FAudioVoiceHandle InVoice, int64 Sample);
	void OnVoiceFinished(FAudioVoiceHandle InVoice, int64 Sample);
	void OnAudioDeviceShutdown();

	void OnUnregister() override;
	void BeginDestroy() override;

	FAudioVoiceHandle GetVoice() const { return Voice; }
	// Device sample of the current sound's first sample, once it has started; -1 before.
	int64 GetStartSample() const { return StartSample; }

private:
	bool PrepareToPlay(TSharedPtr<const class FSoundBuffer>& OutBuffer);
	void TakeVoice(FAudioVoiceHandle NewVoice, float StartTime);
	// Ends the current voice without the finish notifications.
	void StopVoice();
	void Finished(bool bStopped, int64 Sample);

	TWeakObjectPtr<UWorld> WorldContext;
	FAudioVoiceHandle Voice;
	float ActiveStartTime = 0.0f;
	int64 StartSample = -1;
	bool bIsPaused = false;
};
