#pragma once
#include "UObject/Reflection.h"

class UquilvaneBpEasingAction;

// Receives the easing actions' outputs through reflected functions, bound by
// name as the script node binds them.
class UEasingTestListener : public UObject
{
	DECLARE_UCLASS(UEasingTestListener, UObject)
public:
	void OnDone();
	void OnFloat(float Value);
	void OnVector(FVector Value);
	void OnVector2D(FVector2D Value);
	void OnQuat(FQuat Value);
	void OnRotator(FRotator Value);
	void OnAmount(float Amount) { ++Amounts; }

	int32 Done = 0;
	int32 Amounts = 0;
	TArray<float> Floats;
	FVector LastVector;
	FVector2D LastVector2D;
	FQuat LastQuat;
	FRotator LastRotator;
	// Activated again from inside its own first Tick, when set.
	UquilvaneBpEasingAction* ReactivateOnFirstTick = nullptr;
};
