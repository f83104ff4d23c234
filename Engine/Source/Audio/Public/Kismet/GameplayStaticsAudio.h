#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

class UAudioComponent;
class USoundBase;
class USoundConcurrency;

// The gameplay statics that make sounds.
UCLASS()
class UGameplayStaticsAudio : public UObject
{
	DECLARE_UCLASS(UGameplayStaticsAudio, UObject)
public:
	UGameplayStaticsAudio() = default;

	// A 2D audio component for Sound in the context's world, not yet playing;
	// none without a sound or a world. StartTime and ConcurrencySettings are
	// accepted for the callers' sake: where playback starts is given to Play or
	// PlayQuantized, and the mixer applies no concurrency limit. With
	// bPersistAcrossLevelTransition the component belongs to the game instance
	// and plays on through level changes; otherwise it belongs to the world
	// and stops when the world tears down.
	static UAudioComponent* CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.0f,
		float PitchMultiplier = 1.0f, float StartTime = 0.0f, USoundConcurrency* ConcurrencySettings = nullptr,
		bool bPersistAcrossLevelTransition = false, bool bAutoDestroy = true);
};
