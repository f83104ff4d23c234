#pragma once
#include "Quartz/QuartzClockManager.h"
#include "Sound/QuartzQuantizationUtilities.h"

// Forwards a command's progress to a script delegate by name; empty when it is not bound.
inline FAudioEventCallback QuartzCommandCallback(const FOnQuartzCommandEventBP& Delegate)
{
	if (!Delegate.IsBound()) return {};
	return [Delegate](const FAudioEvent& E) { Delegate.ExecuteIfBound(E.CommandSubType, E.ClockName); };
}
