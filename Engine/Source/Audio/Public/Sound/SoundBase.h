#pragma once
#include "CoreMinimal.h"
#include "Sound/SoundBuffer.h"
#include "UObject/Reflection.h"

// Something an audio component can play.
UCLASS(Abstract)
class USoundBase : public UObject
{
	DECLARE_UCLASS(USoundBase, UObject)
public:
	USoundBase() = default;

	// The decoded sound at the given sample rate, or null when there is none.
	virtual TSharedPtr<const FSoundBuffer> GetSoundBuffer(int32 SampleRate) = 0;
	virtual bool IsPlayable() const = 0;
	// Seconds; 0 when there is nothing to play.
	virtual float GetDuration() const = 0;
};
