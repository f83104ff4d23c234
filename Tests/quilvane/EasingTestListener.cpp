/*
 * Registers the handlers so delegates can bind them by name, and records the values they receive.
 * OnFloat can also activate an action again in the middle of a step.
 */
#include "EasingTestListener.h"
#include "quilvaneBpEasingAction.h"

IMPLEMENT_UCLASS(UEasingTestListener, "/Script/quilvaneTests", CLASS_None, nullptr)
{
	BF_FUNCTION(OnDone, FUNC_Public);
	BF_FUNCTION(OnFloat, FUNC_Public, "Value");
	BF_FUNCTION(OnVector, FUNC_Public, "Value");
	BF_FUNCTION(OnVector2D, FUNC_Public, "Value");
	BF_FUNCTION(OnQuat, FUNC_Public, "Value");
	BF_FUNCTION(OnRotator, FUNC_Public, "Value");
	BF_FUNCTION(OnAmount, FUNC_Public, "Amount");
}

void UEasingTestListener::OnDone() { ++Done; }

void UEasingTestListener::OnFloat(float Value)
{
	Floats.Add(Value);
	if (UquilvaneBpEasingAction* A = ReactivateOnFirstTick)
	{
		// Cleared before Activate so the request is used once and later values cannot repeat it.
		ReactivateOnFirstTick = nullptr;
		A->Activate();
	}
}

void UEasingTestListener::OnVector(FVector Value) { LastVector = Value; }
void UEasingTestListener::OnVector2D(FVector2D Value) { LastVector2D = Value; }
void UEasingTestListener::OnQuat(FQuat Value) { LastQuat = Value; }
void UEasingTestListener::OnRotator(FRotator Value) { LastRotator = Value; }
