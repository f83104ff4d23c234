#pragma once
#include "AudioEvent.h"
#include "AudioSpscQueue.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Quartz/QuartzClock.h"
#include <functional>
#include <memory>

class FAudioDevice;
class FAudioMixer;
struct FAudioCommand;
enum class EAudioCommandType : uint8;

using FAudioEventCallback = std::function<void(const FAudioEvent&)>;

// The music clocks of one audio device. The game-thread half keeps names,
// settings, subscriptions and command callbacks and sends requests to the
// render half, which ticks the clocks sample-accurately and fires quantized
// commands on their boundary samples. Events come back through the device.
class FQuartzClockManager
{
public:
	static constexpr int32 MaxClocks = 16;
	static constexpr int32 MaxPendingCommands = 256;

	FQuartzClockManager(FAudioDevice& InDevice, FAudioMixer& InMixer, TAudioSpscQueue<FAudioEvent>& InEvents, int32 InSampleRate);
	~FQuartzClockManager();

	// Game thread.

	// Creates the clock or finds the one of that name; with bOverrideSettingsIfClockExists
	// an existing clock takes the new time signature. A new clock is stopped at
	// 120 BPM. False when no slot is free.
	bool CreateClock(FName Name, const FQuartzClockSettings& Settings, bool bOverrideSettingsIfClockExists);
	bool DoesClockExist(FName Name) const;
	// Cancels the clock's pending commands and frees its slot.
	void RemoveClock(FName Name);
	const FQuartzClockSettings* GetClockSettings(FName Name) const;

	// Starts a stopped clock or resumes a paused one.
	void StartClock(FName Name);
	void PauseClock(FName Name);
	// With bCancelPendingEvents the clock's queued commands are cancelled;
	// otherwise they wait for the next start.
	void StopClock(FName Name, bool bCancelPendingEvents);
	// False (and a warning) for an unknown clock or a tempo that is not positive.
	bool SetBeatsPerMinute(FName Name, const FQuartzQuantizationBoundary& Boundary, float BeatsPerMinute, FAudioEventCallback OnCommandEvent = {});
	// The game-thread view of the last tempo asked for.
	float GetBeatsPerMinute(FName Name) const;
	bool IsClockRunning(FName Name) const;

	// Calls Callback on the game thread for every boundary of the grid while
	// the clock runs. Returns a subscription id, or INDEX_NONE.
	// A non-empty Key names the subscriber (a script delegate's object and
	// function): subscribing the same key to the same quantization of a clock
	// again keeps the one subscription and returns its id.
	int32 SubscribeToQuantizationEvent(FName Name, EQuartzCommandQuantization Quantization, FAudioEventCallback Callback,
		const FString& Key = FString());
	void UnsubscribeFromQuantizationEvent(int32 SubscriptionId);

	// Position after the last rendered block; zero for an unknown or stopped clock.
	FQuartzTransportTimeStamp GetCurrentTimestamp(FName Name) const;

	// Slot of a clock, or INDEX_NONE.
	int32 FindClock(FName Name) const;
	// Registers the callback of a command and returns its id.
	uint32 AddCommandCallback(FAudioEventCallback Callback);
	// Hands a delivered event to its subscribers or command callback.
	void DeliverEvent(const FAudioEvent& Event);

	// Render path.
	void ProcessCommand(const FAudioCommand& Command, int64 Sample);
	void Tick(int64 BlockStart, int32 NumFrames);
	void PublishTimestamps(int64 Sample);

private:
	struct FSubscription
	{
		int32 Id = 0;
		EQuartzCommandQuantization Quantization = EQuartzCommandQuantization::Beat;
		FAudioEventCallback Callback;
		FString Key;
	};
	struct FClockRecord
	{
		FName Name;
		bool bExists = false;
		bool bRunning = false;
		float BeatsPerMinute = 120.0f;
		FQuartzClockSettings Settings;
		TArray<FSubscription> Subscriptions;
	};
	enum class EPendingKind : uint8 { StartVoice, SetTempo };
	struct FPendingCommand
	{
		bool bUsed = false;
		bool bStored = false;
		bool bWaitingForStart = false;
		EPendingKind Kind = EPendingKind::StartVoice;
		int32 Clock = INDEX_NONE;
		uint32 CommandId = 0;
		uint64 Order = 0;
		FAudioVoiceHandle Voice;
		float Value = 0.0f;
		FQuartzQuantizationBoundary Boundary;
		FQuartzClock::FBeatPosition Target;
	};

	bool Send(const FAudioCommand& Command);
	bool SendTransport(FName Name, EAudioCommandType Type, bool bFlag, bool bRunningAfter);
	void SendMetronomeMask(int32 Slot);

	void QueueCommand(const FAudioCommand& Command, EPendingKind Kind, int64 Sample);
	void Fire(FPendingCommand& P, int64 Sample);
	void Cancel(FPendingCommand& P, int64 Sample, EQuartzCommandDelegateSubType SubType);
	void Free(FPendingCommand& P);
	void ClockEvent(int32 Slot, EAudioEventType Type, int64 Sample);
	void CommandEvent(int32 Slot, uint32 CommandId, EQuartzCommandDelegateSubType SubType, int64 Sample);
	void StartClockAt(int32 Slot, int64 Sample);

	FAudioDevice& Device;
	FAudioMixer& Mixer;
	TAudioSpscQueue<FAudioEvent>& Events;
	int32 SampleRate;

	// Game thread.
	TArray<FClockRecord> Records;
	TMap<uint32, FAudioEventCallback> CommandCallbacks;
	uint32 NextCommandId = 1;
	int32 NextSubscriptionId = 1;

	// Render path.
	std::unique_ptr<FQuartzClock[]> Clocks;
	TArray<FPendingCommand> Pending;
	int32 NumPending = 0;
	uint64 NextOrder = 0;
};
