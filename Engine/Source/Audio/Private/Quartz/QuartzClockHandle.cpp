/*
 * Gives scripts an object that stands for one clock by name and passes their calls to the audio
 * device's clock manager. It holds no pointer to the clock: each lookup starts again from the main
 * audio device and the name, so a handle can outlive its clock and works again once a clock of
 * that name exists. Transport, tempo and subscribe calls go through FindClockManager, which logs
 * why a call is ignored, while queries quietly return false, zero or an empty timestamp. The ids
 * of metronome subscriptions are kept here so that they can be ended later by time division.
 */
#include "Quartz/QuartzClockHandle.h"
#include "AudioDeviceManager.h"
#include "AudioLog.h"
#include "Quartz/QuartzClockManager.h"
#include "Quartz/QuartzCommandCallback.h"
#include <memory>

IMPLEMENT_UCLASS(UQuartzClockHandle, "/Script/AudioMixer", CLASS_Transient, nullptr)
{
	// The strings follow the order of the C++ parameters, so a changed signature needs its line
	// here changed as well.
	BF_FUNCTION(StartClock, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "ClockHandle");
	BF_FUNCTION(PauseClock, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "ClockHandle");
	BF_FUNCTION(StopClock, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "CancelPendingEvents", "ClockHandle");
	BF_FUNCTION(SetBeatsPerMinute, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "QuantizationBoundary", "Delegate",
		"ClockHandle", "BeatsPerMinute");
	BF_FUNCTION(GetCurrentTimestamp, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject");
	BF_FUNCTION(SubscribeToQuantizationEvent, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "InQuantizationBoundary",
		"OnQuantizationEvent", "ClockHandle");
	BF_FUNCTION(UnsubscribeFromTimeDivision, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "InQuantizationBoundary", "ClockHandle");
	BF_FUNCTION(UnsubscribeFromAllTimeDivisions, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "ClockHandle");
	BF_FUNCTION(IsClockRunning, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public, "WorldContextObject");
	BF_FUNCTION(GetBeatsPerMinute, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public, "WorldContextObject");
	BF_FUNCTION(GetClockName, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public);
}

// Null tells the caller to do nothing, either because there is no device or because the name has
// no clock. What serves only to name the calling method in the log.
FQuartzClockManager* UQuartzClockHandle::FindClockManager(const char* What) const
{
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	if (!Device)
	{
		UE_LOG(LogAudio, Warning, "%s on clock '%s' ignored: no audio device", What, *ClockName.ToString());
		return nullptr;
	}
	FQuartzClockManager& Clocks = Device->GetClockManager();
	if (!Clocks.DoesClockExist(ClockName))
	{
		UE_LOG(LogAudio, Warning, "%s ignored: the clock '%s' does not exist", What, *ClockName.ToString());
		return nullptr;
	}
	return &Clocks;
}

bool UQuartzClockHandle::DoesClockExist(const UObject*) const
{
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	return Device && Device->GetClockManager().DoesClockExist(ClockName);
}

bool UQuartzClockHandle::IsClockRunning(const UObject*) const
{
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	return Device && Device->GetClockManager().IsClockRunning(ClockName);
}

// Zero also comes back for a clock that does not exist, so a caller that divides by the tempo has
// to check for it.
float UQuartzClockHandle::GetBeatsPerMinute(const UObject*) const
{
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	return Device ? Device->GetClockManager().GetBeatsPerMinute(ClockName) : 0.0f;
}

void UQuartzClockHandle::StartClock(const UObject*, UQuartzClockHandle*& ClockHandle)
{
	// Set before the lookup, so a script that chains calls on the result gets a handle even when
	// this call is ignored.
	ClockHandle = this;
	if (FQuartzClockManager* Clocks = FindClockManager("StartClock")) Clocks->StartClock(ClockName);
}

void UQuartzClockHandle::PauseClock(const UObject*, UQuartzClockHandle*& ClockHandle)
{
	ClockHandle = this;
	if (FQuartzClockManager* Clocks = FindClockManager("PauseClock")) Clocks->PauseClock(ClockName);
}

void UQuartzClockHandle::StopClock(const UObject*, bool CancelPendingEvents, UQuartzClockHandle*& ClockHandle)
{
	ClockHandle = this;
	if (FQuartzClockManager* Clocks = FindClockManager("StopClock")) Clocks->StopClock(ClockName, CancelPendingEvents);
}

void UQuartzClockHandle::SetBeatsPerMinute(const UObject*, const FQuartzQuantizationBoundary& QuantizationBoundary,
	const FOnQuartzCommandEventBP& Delegate, UQuartzClockHandle*& ClockHandle, float BeatsPerMinute)
{
	ClockHandle = this;
	FQuartzClockManager* Clocks = FindClockManager("SetBeatsPerMinute");
	// A false result means that nothing reached the render path and the manager keeps no callback,
	// so the failure is reported here, at once and on the caller's thread. A command that was sent
	// reports through the callback instead, including a refusal by the render path.
	if (!Clocks || !Clocks->SetBeatsPerMinute(ClockName, QuantizationBoundary, BeatsPerMinute, QuartzCommandCallback(Delegate)))
		Delegate.ExecuteIfBound(EQuartzCommandDelegateSubType::CommandOnFailedToQueue, ClockName);
}

FQuartzTransportTimeStamp UQuartzClockHandle::GetCurrentTimestamp(const UObject*) const
{
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	return Device ? Device->GetClockManager().GetCurrentTimestamp(ClockName) : FQuartzTransportTimeStamp{};
}

void UQuartzClockHandle::SubscribeToQuantizationEvent(const UObject*, EQuartzCommandQuantization InQuantizationBoundary,
	const FOnQuartzMetronomeEventBP& OnQuantizationEvent, UQuartzClockHandle*& ClockHandle)
{
	ClockHandle = this;
	FQuartzClockManager* Clocks = FindClockManager("SubscribeToQuantizationEvent");
	if (!Clocks) return;
	if (!OnQuantizationEvent.IsBound())
	{
		UE_LOG(LogAudio, Warning, "SubscribeToQuantizationEvent on clock '%s' ignored: the event is not bound", *ClockName.ToString());
		return;
	}
	// The id is known only after subscribing; the callback drops its own
	// subscription once the target object has gone.
	auto Id = std::make_shared<int32>(INDEX_NONE);
	*Id = Clocks->SubscribeToQuantizationEvent(ClockName, InQuantizationBoundary,
		[Delegate = OnQuantizationEvent, Id, Clocks](const FAudioEvent& E) {
			// Unsubscribing from inside the callback works because DeliverEvent runs over a copy
			// of the subscriber list, which also keeps this lambda alive while the stored one is
			// removed.
			if (!Delegate.IsBound())
			{
				Clocks->UnsubscribeFromQuantizationEvent(*Id);
				return;
			}
			Delegate.Execute(E.ClockName, E.Quantization, E.Bars, E.Beat, E.BeatFraction);
		},
		// The same object and function subscribed again stays one subscriber, so a
		// music set up twice does not hear every beat twice.
		OnQuantizationEvent.ToString());
	// For a repeated subscription the manager returns the id it already has and drops the new
	// lambda, so the id may be in the list already. INDEX_NONE means the manager refused the
	// division and there is nothing to remember.
	if (*Id != INDEX_NONE && !Subscriptions.ContainsByPredicate([&](const FSubscription& S) { return S.Id == *Id; }))
		Subscriptions.Add(FSubscription{*Id, InQuantizationBoundary});
}

void UQuartzClockHandle::UnsubscribeFromTimeDivision(const UObject*, EQuartzCommandQuantization InQuantizationBoundary,
	UQuartzClockHandle*& ClockHandle)
{
	ClockHandle = this;
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	// Runs from the end because RemoveAt shifts the later entries down; going forward would skip
	// the one after each removal.
	for (int32 I = Subscriptions.Num() - 1; I >= 0; --I)
	{
		if (Subscriptions[I].Quantization != InQuantizationBoundary) continue;
		// Without a device only the local entry is dropped. An id whose clock has been removed is
		// harmless too, since the manager ignores ids it cannot find.
		if (Device) Device->GetClockManager().UnsubscribeFromQuantizationEvent(Subscriptions[I].Id);
		Subscriptions.RemoveAt(I);
	}
}

void UQuartzClockHandle::UnsubscribeFromAllTimeDivisions(const UObject*, UQuartzClockHandle*& ClockHandle)
{
	ClockHandle = this;
	FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	if (Device)
		for (const FSubscription& S : Subscriptions) Device->GetClockManager().UnsubscribeFromQuantizationEvent(S.Id);
	Subscriptions.Empty();
}
