#pragma once
#include "CoreMinimal.h"
#include "Sound/QuartzQuantizationUtilities.h"
#include "UObject/Reflection.h"

class FQuartzClockManager;

// A script-facing handle on one named clock of the main audio device's
// clock manager. The clock itself lives in the device; a handle whose clock
// has gone (removed with its world) logs and does nothing. Every call that
// takes ClockHandle sets it to this handle.
UCLASS()
class UQuartzClockHandle : public UObject
{
	DECLARE_UCLASS(UQuartzClockHandle, UObject)
public:
	UQuartzClockHandle() = default;

	// Made by the Quartz subsystem.
	void SubscribeToClock(FName InClockName) { ClockName = InClockName; }
	FName GetClockName() const { return ClockName; }
	bool DoesClockExist(const UObject* WorldContextObject) const;
	bool IsClockRunning(const UObject* WorldContextObject) const;
	float GetBeatsPerMinute(const UObject* WorldContextObject) const;

	// Starts a stopped clock or resumes a paused one.
	void StartClock(const UObject* WorldContextObject, UQuartzClockHandle*& ClockHandle);
	void PauseClock(const UObject* WorldContextObject, UQuartzClockHandle*& ClockHandle);
	// Back to bar 0; with CancelPendingEvents the clock's queued commands are cancelled.
	void StopClock(const UObject* WorldContextObject, bool CancelPendingEvents, UQuartzClockHandle*& ClockHandle);
	// The tempo takes effect on the boundary; Delegate hears the command's progress.
	void SetBeatsPerMinute(const UObject* WorldContextObject, const FQuartzQuantizationBoundary& QuantizationBoundary,
		const FOnQuartzCommandEventBP& Delegate, UQuartzClockHandle*& ClockHandle, float BeatsPerMinute = 60.0f);
	// The position after the last rendered audio; zero on a stopped clock.
	FQuartzTransportTimeStamp GetCurrentTimestamp(const UObject* WorldContextObject) const;

	// OnQuantizationEvent is called on the game thread in the first frame after
	// the audio has passed each boundary of the grid, while the clock runs.
	// A subscription whose target object has gone is dropped.
	void SubscribeToQuantizationEvent(const UObject* WorldContextObject, EQuartzCommandQuantization InQuantizationBoundary,
		const FOnQuartzMetronomeEventBP& OnQuantizationEvent, UQuartzClockHandle*& ClockHandle);
	void UnsubscribeFromTimeDivision(const UObject* WorldContextObject, EQuartzCommandQuantization InQuantizationBoundary,
		UQuartzClockHandle*& ClockHandle);
	void UnsubscribeFromAllTimeDivisions(const UObject* WorldContextObject, UQuartzClockHandle*& ClockHandle);

	// The clock manager that holds the clock, or null (logged with What) when
	// there is no device or no such clock.
	FQuartzClockManager* FindClockManager(const char* What) const;

private:
	struct FSubscription
	{
		int32 Id = INDEX_NONE;
		EQuartzCommandQuantization Quantization = EQuartzCommandQuantization::Beat;
	};

	FName ClockName;
	TArray<FSubscription> Subscriptions;
};
