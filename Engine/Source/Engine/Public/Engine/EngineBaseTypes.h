#pragma once
#include "CoreMinimal.h"

// Per-frame update settings of an actor or a component. Registered while its
// owner is in play; ticks only when registered and enabled.
struct FTickFunction
{
	bool bCanEverTick = false;
	bool bStartWithTickEnabled = true;
	bool bTickEvenWhenPaused = false;
	// Seconds between ticks; 0 ticks every frame.
	float TickInterval = 0.0f;

	void SetTickFunctionEnable(bool bInEnabled) { bEnabled = bInEnabled; }
	bool IsTickFunctionEnabled() const { return bEnabled; }
	bool IsTickFunctionRegistered() const { return bRegistered; }
	void RegisterTickFunction() { bRegistered = bCanEverTick; if (bRegistered) bEnabled = bStartWithTickEnabled; }
	void UnRegisterTickFunction() { bRegistered = false; }
	// True when the tick is due this frame; advances the interval clock.
	bool ShouldTick(float DeltaSeconds, bool bPaused);

private:
	bool bRegistered = false;
	bool bEnabled = true;
	float TimeSinceLastTick = 0.0f;
};

struct FActorTickFunction : FTickFunction
{
};

struct FActorComponentTickFunction : FTickFunction
{
};
