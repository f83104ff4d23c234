/*
 * Gives scripts and native code shared callback types: the single-bound ones are passed in as
 * function parameters, while the multicast ones serve as the easing actions' assignable output
 * pins, one for each type of eased value.
 */
#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// The framework's dynamic delegate signatures.
DECLARE_DYNAMIC_DELEGATE(FMusicTriggerEventBP);
DECLARE_DYNAMIC_DELEGATE_OneParam(FEasingDelegate, float, Amount);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FEasingActionOutputPin);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FEasingActionFloatOutputPin, float, Value);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FEasingActionVectorOutputPin, FVector, Value);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FEasingActionVector2DOutputPin, FVector2D, Value);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FEasingActionQuatOutputPin, FQuat, Value);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FEasingActionRotatorOutputPin, FRotator, Value);
