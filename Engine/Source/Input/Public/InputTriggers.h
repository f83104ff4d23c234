#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// What happened to an action in a frame. A mapping without triggers gives
// Started and Triggered in the first frame of a press, Triggered in every
// frame the key stays down and Completed in the frame it is released.
UENUM(BlueprintType)
enum class ETriggerEvent : uint8
{
	None,
	Triggered,
	Started,
	Ongoing,
	Canceled,
	Completed,
};
DECLARE_UENUM(ETriggerEvent)
