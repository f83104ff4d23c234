#pragma once
#include "CoreMinimal.h"
#include "Quartz/QuartzClockHandle.h"
#include "Subsystems/WorldSubsystem.h"

// The music clocks of a world, in the main audio device's clock manager.
// Clocks created without bIgnoreLevelChange are removed when the world ends;
// the others live on for the next world.
UCLASS()
class UQuartzSubsystem : public UWorldSubsystem
{
	DECLARE_UCLASS(UQuartzSubsystem, UWorldSubsystem)
public:
	UQuartzSubsystem() = default;

	void Deinitialize() override;

	// The handle of the clock of that name, creating the clock when absent (a
	// new clock is stopped at 120 BPM). With bOverrideSettingsIfClockExists an
	// existing clock takes InSettings. Every clock is ticked by the audio
	// device, so bUseAudioEngineClockManager is accepted and has no further
	// effect. None (logged) without a name, a device or a free clock.
	UQuartzClockHandle* CreateNewClock(const UObject* WorldContextObject, FName ClockName, FQuartzClockSettings InSettings,
		bool bOverrideSettingsIfClockExists = false, bool bUseAudioEngineClockManager = true);
	// The handle of an existing clock, else none.
	UQuartzClockHandle* GetHandleForClock(const UObject* WorldContextObject, FName ClockName);
	bool DoesClockExist(const UObject* WorldContextObject, FName ClockName) const;
	void DeleteClockByName(const UObject* WorldContextObject, FName ClockName);

	static UQuartzSubsystem* Get(const UWorld* World);

private:
	UQuartzClockHandle* FindOrMakeHandle(FName ClockName);

	// Handles made in this world; a handle outlives its world when held elsewhere.
	TArray<TObjectPtr<UQuartzClockHandle>> Handles;
	// Every clock this world created or asked for.
	TArray<FName> ClockNames;
};
