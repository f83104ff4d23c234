/*
 * Creates, finds and deletes clocks for the scripts of one world and hands out one handle per
 * clock name. The clocks themselves live in the audio device's manager, so they can outlast the
 * world; ClockNames remembers which ones this world has used. Deinitialize goes through those
 * names and removes the clocks that are not set to ignore a level change.
 */
#include "Quartz/QuartzSubsystem.h"
#include "AudioDeviceManager.h"
#include "AudioLog.h"
#include "Engine/World.h"
#include "EngineTrace.h"

IMPLEMENT_UCLASS(UQuartzSubsystem, "/Script/AudioMixer", CLASS_None, nullptr)
{
	BF_PROPERTY(Handles, CPF_Transient);
	BF_FUNCTION(CreateNewClock, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "ClockName", "InSettings",
		"bOverrideSettingsIfClockExists", "bUseAudioEngineClockManager");
	BF_FUNCTION(GetHandleForClock, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "ClockName");
	BF_FUNCTION(DoesClockExist, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public, "WorldContextObject", "ClockName");
	BF_FUNCTION(DeleteClockByName, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "ClockName");
}

UQuartzSubsystem* UQuartzSubsystem::Get(const UWorld* World) { return World ? World->GetSubsystem<UQuartzSubsystem>() : nullptr; }

// A handle stays in the list after its clock is deleted, so creating a clock of the same name
// again returns the same object.
UQuartzClockHandle* UQuartzSubsystem::FindOrMakeHandle(FName ClockName)
{
	for (const TObjectPtr<UQuartzClockHandle>& H : Handles)
		if (IsValid(H.Get()) && H->GetClockName() == ClockName) return H.Get();
	// Outside the world, so that a handle kept by the game instance does not keep the world alive.
	UQuartzClockHandle* Handle = NewObject<UQuartzClockHandle>(GetTransientPackage());
	Handle->SubscribeToClock(ClockName);
	Handles.Add(Handle);
	return Handle;
}

UQuartzClockHandle* UQuartzSubsystem::CreateNewClock(const UObject*, FName ClockName, FQuartzClockSettings InSettings,
	bool bOverrideSettingsIfClockExists, bool)
{
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	if (!Device)
	{
		UE_LOG(LogAudio, Warning, "CreateNewClock '%s': no audio device", *ClockName.ToString());
		return nullptr;
	}
	FQuartzClockManager& Clocks = Device->GetClockManager();
	// Asked before CreateClock, which also succeeds for an existing clock; otherwise the trace
	// event could not tell a new clock from a reused one.
	const bool bExisted = Clocks.DoesClockExist(ClockName);
	if (!Clocks.CreateClock(ClockName, InSettings, bOverrideSettingsIfClockExists)) return nullptr;
	if (!bExisted)
		FEngineTrace::Event("ClockCreated", {{"clock", *ClockName.ToString()}, {"numBeats", InSettings.TimeSignature.NumBeats},
			{"ignoreLevelChange", InSettings.bIgnoreLevelChange}});
	if (!ClockNames.Contains(ClockName)) ClockNames.Add(ClockName);
	return FindOrMakeHandle(ClockName);
}

UQuartzClockHandle* UQuartzSubsystem::GetHandleForClock(const UObject* WorldContextObject, FName ClockName)
{
	if (!DoesClockExist(WorldContextObject, ClockName)) return nullptr;
	// A clock that was created elsewhere also joins this world's list, and so ends with this world
	// unless its settings ignore level changes.
	if (!ClockNames.Contains(ClockName)) ClockNames.Add(ClockName);
	return FindOrMakeHandle(ClockName);
}

bool UQuartzSubsystem::DoesClockExist(const UObject*, FName ClockName) const
{
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	return Device && Device->GetClockManager().DoesClockExist(ClockName);
}

void UQuartzSubsystem::DeleteClockByName(const UObject*, FName ClockName)
{
	if (FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice()) Device->GetClockManager().RemoveClock(ClockName);
	// The name is forgotten even without a device, so Deinitialize will not look for it.
	ClockNames.Remove(ClockName);
}

void UQuartzSubsystem::Deinitialize()
{
	if (FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice())
	{
		FQuartzClockManager& Clocks = Device->GetClockManager();
		for (const FName& Name : ClockNames)
		{
			// Null when the clock has already been removed by someone else. The flag is read
			// before RemoveClock, which resets the settings behind this pointer.
			const FQuartzClockSettings* Settings = Clocks.GetClockSettings(Name);
			if (Settings && !Settings->bIgnoreLevelChange)
			{
				UE_LOG(LogAudio, Verbose, "Clock '%s' ends with its world", *Name.ToString());
				Clocks.RemoveClock(Name);
			}
		}
	}
	ClockNames.Empty();
	Handles.Empty();
	Super::Deinitialize();
}
