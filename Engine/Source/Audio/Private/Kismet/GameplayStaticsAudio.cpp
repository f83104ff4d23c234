/*
 * Makes an audio component for a sound with no place in the world and returns it without playing
 * it, so the caller has to start it. The result is null when there is no sound, world or device.
 */
#include "Kismet/GameplayStaticsAudio.h"
#include "AudioDeviceManager.h"
#include "AudioLog.h"
#include "Components/AudioComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Sound/SoundBase.h"

IMPLEMENT_UCLASS(UGameplayStaticsAudio, "/Script/Engine", CLASS_None, nullptr) {}

UAudioComponent* UGameplayStaticsAudio::CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier,
	float PitchMultiplier, float, USoundConcurrency*, bool bPersistAcrossLevelTransition, bool bAutoDestroy)
{
	if (!Sound) return nullptr;
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	if (!World)
	{
		UE_LOG(LogAudio, Warning, "CreateSound2D for %s: no world for the context object", *Sound->GetPathName());
		return nullptr;
	}
	if (!FAudioDeviceManager::GetMainAudioDevice())
	{
		UE_LOG(LogAudio, Warning, "CreateSound2D for %s: no audio device", *Sound->GetPathName());
		return nullptr;
	}
	UObject* Outer = World;
	// A persistent sound must outlive the world, so it belongs to the game instance, or to the
	// transient package when there is none.
	if (bPersistAcrossLevelTransition)
		Outer = World->GetGameInstance() ? (UObject*)World->GetGameInstance() : (UObject*)GetTransientPackage();
	UAudioComponent* Component = NewObject<UAudioComponent>(Outer);
	Component->Sound = Sound;
	Component->VolumeMultiplier = VolumeMultiplier;
	Component->PitchMultiplier = PitchMultiplier;
	Component->bAutoDestroy = bAutoDestroy;
	Component->bPersistAcrossLevelTransition = bPersistAcrossLevelTransition;
	Component->bIsUISound = true;
	Component->bAllowSpatialization = false;
	// Gives GetWorld an answer when neither the base class nor a game instance has one.
	Component->SetWorldContext(World);
	return Component;
}
