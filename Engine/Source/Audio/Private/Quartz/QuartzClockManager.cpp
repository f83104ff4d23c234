/*
 * Keeps musical clocks and starts voices or changes tempo on their boundaries, to the exact
 * sample. The game thread works on Records and sends commands through the device; the render path
 * applies them to Clocks and Pending, and both sides use the same slot index for a clock.
 * ProcessCommand takes the commands in, Tick fires what falls due in a block, and
 * PublishTimestamps updates the positions that the game thread reads. Results travel back through
 * the Events queue to DeliverEvent, which calls the subscribers and command callbacks. Records
 * therefore shows what was requested, which can run ahead of what is being rendered.
 */
#include "Quartz/QuartzClockManager.h"
#include "AudioCommand.h"
#include "AudioDevice.h"
#include "AudioLog.h"
#include "AudioMixer.h"
#include <algorithm>

namespace
{
// These values name no boundary to wait for, so QueueCommand fires such a command at once unless
// it has to wait for a stopped clock to start.
bool IsImmediate(EQuartzCommandQuantization Q)
{
	return Q == EQuartzCommandQuantization::None || Q == EQuartzCommandQuantization::Tick || Q == EQuartzCommandQuantization::Count;
}

// After one of these a command reports nothing more, so DeliverEvent can drop its callback. Queued
// and about-to-start are followed by another event.
bool IsTerminal(EQuartzCommandDelegateSubType T)
{
	return T == EQuartzCommandDelegateSubType::CommandOnStarted || T == EQuartzCommandDelegateSubType::CommandOnCanceled
		|| T == EQuartzCommandDelegateSubType::CommandOnFailedToQueue;
}

constexpr int64 MaxMilliBPM = 100000000; // 100000 BPM
}

FQuartzClockManager::FQuartzClockManager(FAudioDevice& InDevice, FAudioMixer& InMixer, TAudioSpscQueue<FAudioEvent>& InEvents, int32 InSampleRate)
	: Device(InDevice), Mixer(InMixer), Events(InEvents), SampleRate(InSampleRate), Clocks(new FQuartzClock[MaxClocks])
{
	// Both tables get their full size here and do not grow later, so slot indexes and pointers
	// into Pending stay valid while commands are handled.
	Records.resize(MaxClocks);
	Pending.resize(MaxPendingCommands);
}

FQuartzClockManager::~FQuartzClockManager() = default;

// ---------------------------------------------------------------- game thread

bool FQuartzClockManager::Send(const FAudioCommand& Command) { return Device.SendCommand(Command); }

// A linear search over the slots. The bExists test matters because a free slot still holds a
// default record.
int32 FQuartzClockManager::FindClock(FName Name) const
{
	if (Name.IsNone()) return INDEX_NONE;
	for (int32 I = 0; I < Records.Num(); ++I)
		if (Records[I].bExists && Records[I].Name == Name) return I;
	return INDEX_NONE;
}

bool FQuartzClockManager::CreateClock(FName Name, const FQuartzClockSettings& Settings, bool bOverrideSettingsIfClockExists)
{
	if (Name.IsNone())
	{
		UE_LOG(LogAudio, Warning, "A clock needs a name");
		return false;
	}
	FAudioCommand C;
	C.Type = EAudioCommandType::CreateClock;
	C.ClockName = Name;
	C.NumBeats = Settings.TimeSignature.NumBeats;
	C.BeatType = Settings.TimeSignature.BeatType;
	int32 Slot = FindClock(Name);
	if (Slot != INDEX_NONE)
	{
		// An existing clock counts as success, and its settings stay as they were.
		if (!bOverrideSettingsIfClockExists) return true;
		Records[Slot].Settings = Settings;
		C.Clock = Slot;
		// The flag lets the render path change the time signature of a clock that is already
		// active; without it ProcessCommand leaves that clock alone.
		C.bFlag = true;
		return Send(C);
	}
	for (Slot = 0; Slot < Records.Num() && Records[Slot].bExists; ++Slot) {}
	if (Slot == Records.Num())
	{
		UE_LOG(LogAudio, Error, "Cannot create clock '%s': all %d clocks are in use", *Name.ToString(), MaxClocks);
		return false;
	}
	C.Clock = Slot;
	// The record is filled only after the command was accepted, so a failed send leaves the slot
	// free for the next attempt.
	if (!Send(C)) return false;
	FClockRecord& R = Records[Slot];
	R = FClockRecord{};
	R.Name = Name;
	R.bExists = true;
	R.Settings = Settings;
	return true;
}

bool FQuartzClockManager::DoesClockExist(FName Name) const { return FindClock(Name) != INDEX_NONE; }

void FQuartzClockManager::RemoveClock(FName Name)
{
	const int32 Slot = FindClock(Name);
	if (Slot == INDEX_NONE) return;
	FAudioCommand C;
	C.Type = EAudioCommandType::RemoveClock;
	C.Clock = Slot;
	Send(C);
	// The clock's subscriptions go with its record. Metronome events still in the queue then find
	// no clock of that name and are dropped, unless the name has been created again.
	Records[Slot] = FClockRecord{};
}

// The pointer leads into the record itself, so read the settings before calling RemoveClock, which
// resets them.
const FQuartzClockSettings* FQuartzClockManager::GetClockSettings(FName Name) const
{
	const int32 Slot = FindClock(Name);
	return Slot == INDEX_NONE ? nullptr : &Records[Slot].Settings;
}

bool FQuartzClockManager::SendTransport(FName Name, EAudioCommandType Type, bool bFlag, bool bRunningAfter)
{
	const int32 Slot = FindClock(Name);
	if (Slot == INDEX_NONE) return false;
	FAudioCommand C;
	C.Type = Type;
	C.Clock = Slot;
	C.bFlag = bFlag;
	if (!Send(C)) return false;
	// Changes as soon as the command is sent, so IsClockRunning can answer before the render path
	// has acted. A failed send leaves the old state.
	Records[Slot].bRunning = bRunningAfter;
	return true;
}

void FQuartzClockManager::StartClock(FName Name) { SendTransport(Name, EAudioCommandType::StartClock, false, true); }

void FQuartzClockManager::PauseClock(FName Name) { SendTransport(Name, EAudioCommandType::PauseClock, false, false); }

void FQuartzClockManager::StopClock(FName Name, bool bCancelPendingEvents)
{
	SendTransport(Name, EAudioCommandType::StopClock, bCancelPendingEvents, false);
}

bool FQuartzClockManager::SetBeatsPerMinute(FName Name, const FQuartzQuantizationBoundary& Boundary, float BeatsPerMinute, FAudioEventCallback OnCommandEvent)
{
	const int32 Slot = FindClock(Name);
	// Tempo is checked in thousandths of a beat per minute: 120 BPM is 120000 on this scale. Zero,
	// negative and too large values stop here and never reach the render path.
	const int64 Milli = FQuartzClock::ToMilliBPM(BeatsPerMinute);
	if (Slot == INDEX_NONE || Milli <= 0 || Milli > MaxMilliBPM)
	{
		UE_LOG(LogAudio, Warning, "Tempo %g for clock '%s' ignored (%s)", (double)BeatsPerMinute, *Name.ToString(),
			Slot == INDEX_NONE ? "no such clock" : "not a usable tempo");
		return false;
	}
	FAudioCommand C;
	C.Type = EAudioCommandType::SetTempoQuantized;
	C.Clock = Slot;
	C.Boundary = Boundary;
	C.Value = BeatsPerMinute;
	// Registered before sending because the command has to carry the id; a failed send takes the
	// callback out again.
	C.CommandId = AddCommandCallback(std::move(OnCommandEvent));
	if (!Send(C))
	{
		CommandCallbacks.Remove(C.CommandId);
		return false;
	}
	// GetBeatsPerMinute returns the new tempo from now on, even while the change still waits for
	// its boundary.
	Records[Slot].BeatsPerMinute = BeatsPerMinute;
	if (Boundary.bResumeClockOnQueued) Records[Slot].bRunning = true;
	return true;
}

float FQuartzClockManager::GetBeatsPerMinute(FName Name) const
{
	const int32 Slot = FindClock(Name);
	return Slot == INDEX_NONE ? 0.0f : Records[Slot].BeatsPerMinute;
}

bool FQuartzClockManager::IsClockRunning(FName Name) const
{
	const int32 Slot = FindClock(Name);
	return Slot != INDEX_NONE && Records[Slot].bRunning;
}

int32 FQuartzClockManager::SubscribeToQuantizationEvent(FName Name, EQuartzCommandQuantization Quantization, FAudioEventCallback Callback,
	const FString& Key)
{
	const int32 Slot = FindClock(Name);
	// Values from Tick upwards have no metronome bit, so they are refused together with unknown
	// clocks and empty callbacks.
	if (Slot == INDEX_NONE || (int32)Quantization >= (int32)EQuartzCommandQuantization::Tick || !Callback)
	{
		UE_LOG(LogAudio, Warning, "Cannot subscribe to quantization %d of clock '%s'", (int32)Quantization, *Name.ToString());
		return INDEX_NONE;
	}
	// The same key on the same division returns the existing id and drops the new callback. An
	// empty key skips this test, so such callers get a new subscription every time.
	if (!Key.IsEmpty())
		for (const FSubscription& Existing : Records[Slot].Subscriptions)
			if (Existing.Quantization == Quantization && Existing.Key == Key) return Existing.Id;
	FSubscription S;
	S.Id = NextSubscriptionId++;
	S.Quantization = Quantization;
	S.Callback = std::move(Callback);
	S.Key = Key;
	Records[Slot].Subscriptions.Add(std::move(S));
	SendMetronomeMask(Slot);
	return NextSubscriptionId - 1;
}

// Ids are unique across all clocks, so the search needs no clock name and can stop at the first
// match. An unknown id changes nothing.
void FQuartzClockManager::UnsubscribeFromQuantizationEvent(int32 SubscriptionId)
{
	for (int32 Slot = 0; Slot < Records.Num(); ++Slot)
	{
		TArray<FSubscription>& Subs = Records[Slot].Subscriptions;
		for (int32 I = 0; I < Subs.Num(); ++I)
		{
			if (Subs[I].Id != SubscriptionId) continue;
			Subs.RemoveAt(I);
			SendMetronomeMask(Slot);
			return;
		}
	}
}

void FQuartzClockManager::SendMetronomeMask(int32 Slot)
{
	FAudioCommand C;
	C.Type = EAudioCommandType::SetMetronomeMask;
	C.Clock = Slot;
	// The mask is rebuilt in full from the remaining subscribers: two on value 0 and one on value
	// 1 give 3, and none gives 0. Removing one of two subscribers to a division therefore keeps
	// its bit set.
	for (const FSubscription& S : Records[Slot].Subscriptions) C.Mask |= 1u << (uint32)S.Quantization;
	Send(C);
}

FQuartzTransportTimeStamp FQuartzClockManager::GetCurrentTimestamp(FName Name) const
{
	const int32 Slot = FindClock(Name);
	// The one place where the game thread reads Clocks directly; the other queries answer from
	// Records.
	return Slot == INDEX_NONE ? FQuartzTransportTimeStamp{} : Clocks[Slot].ReadTimestamp();
}

uint32 FQuartzClockManager::AddCommandCallback(FAudioEventCallback Callback)
{
	// An id is used up even for an empty callback. Events carrying it find no entry and
	// DeliverEvent ignores them.
	const uint32 Id = NextCommandId++;
	if (Callback) CommandCallbacks.Add(Id, std::move(Callback));
	return Id;
}

void FQuartzClockManager::DeliverEvent(const FAudioEvent& Event)
{
	if (Event.Type == EAudioEventType::Metronome)
	{
		const int32 Slot = FindClock(Event.ClockName);
		if (Slot == INDEX_NONE) return;
		// Subscribers added by a callback start with the next event.
		TArray<FSubscription> Subs = Records[Slot].Subscriptions;
		// Looping over the copy lets a callback unsubscribe itself or others without disturbing
		// the loop. Someone removed by an earlier callback still receives this one event.
		for (const FSubscription& S : Subs)
			if (S.Quantization == Event.Quantization) S.Callback(Event);
	}
	else if (Event.Type == EAudioEventType::Command)
	{
		FAudioEventCallback* Found = CommandCallbacks.Find(Event.CommandId);
		if (!Found) return;
		// Copied out of the map first, because the entry may be removed on the next line and the
		// callback itself may queue commands that add entries.
		FAudioEventCallback Callback = *Found;
		if (IsTerminal(Event.CommandSubType)) CommandCallbacks.Remove(Event.CommandId);
		Callback(Event);
	}
}

// ---------------------------------------------------------------- render path

void FQuartzClockManager::ClockEvent(int32 Slot, EAudioEventType Type, int64 Sample)
{
	FAudioEvent E;
	E.Type = Type;
	E.Sample = Sample;
	E.ClockName = Clocks[Slot].GetName();
	const FQuartzTransportTimeStamp T = Clocks[Slot].TimestampAt(Sample);
	E.Bars = T.Bars;
	E.Beat = T.Beat;
	E.BeatFraction = T.BeatFraction;
	Events.Enqueue(E);
}

void FQuartzClockManager::CommandEvent(int32 Slot, uint32 CommandId, EQuartzCommandDelegateSubType SubType, int64 Sample)
{
	FAudioEvent E;
	E.Type = EAudioEventType::Command;
	E.Sample = Sample;
	E.ClockName = Clocks[Slot].GetName();
	E.CommandId = CommandId;
	E.CommandSubType = SubType;
	Events.Enqueue(E);
}

// Reports about-to-start, acts, then reports the outcome. A voice that the mixer cannot start ends
// as canceled, while a tempo change counts as started. P is freed last because the events need its
// clock and id.
void FQuartzClockManager::Fire(FPendingCommand& P, int64 Sample)
{
	CommandEvent(P.Clock, P.CommandId, EQuartzCommandDelegateSubType::CommandOnAboutToStart, Sample);
	bool bStarted = true;
	if (P.Kind == EPendingKind::StartVoice)
		bStarted = Mixer.StartVoiceAt(P.Voice, Sample);
	else
		Clocks[P.Clock].SetBeatsPerMinute(P.Value, Sample);
	CommandEvent(P.Clock, P.CommandId,
		bStarted ? EQuartzCommandDelegateSubType::CommandOnStarted : EQuartzCommandDelegateSubType::CommandOnCanceled, Sample);
	Free(P);
}

void FQuartzClockManager::Cancel(FPendingCommand& P, int64 Sample, EQuartzCommandDelegateSubType SubType)
{
	CommandEvent(P.Clock, P.CommandId, SubType, Sample);
	// A voice that was waiting for its boundary has to be stopped, as nothing else here will start
	// it any more.
	if (P.Kind == EPendingKind::StartVoice) Mixer.StopVoice(P.Voice, Sample);
	Free(P);
}

void FQuartzClockManager::Free(FPendingCommand& P)
{
	// Commands fired or failed while being queued never took a slot.
	if (P.bStored) --NumPending;
	P.bUsed = false;
	P.bStored = false;
}

void FQuartzClockManager::StartClockAt(int32 Slot, int64 Sample)
{
	FQuartzClock& Clock = Clocks[Slot];
	// Starting a running clock does nothing. A paused clock only resumes, and its commands keep
	// the targets they already have.
	if (Clock.GetState() == FQuartzClock::EState::Running) return;
	const bool bFresh = Clock.GetState() == FQuartzClock::EState::Stopped;
	Clock.Start(Sample);
	ClockEvent(Slot, EAudioEventType::ClockStarted, Sample);
	if (!bFresh) return;
	// Commands that waited for the start, in the order they were queued.
	uint64 After = 0;
	for (;;)
	{
		FPendingCommand* Next = nullptr;
		for (FPendingCommand& P : Pending)
			if (P.bUsed && P.bWaitingForStart && P.Clock == Slot && P.Order >= After && (!Next || P.Order < Next->Order)) Next = &P;
		if (!Next) break;
		// With waiting orders 4, 7 and 9, After moves from 0 to 5, 8 and 10, and the next search
		// finds nothing. Each command is handled once, oldest first, even though firing one frees
		// its slot.
		After = Next->Order + 1;
		Next->bWaitingForStart = false;
		if (Next->Boundary.bFireOnClockStart)
			Fire(*Next, Sample);
		else
			Next->Target = Clock.NextBoundary(Next->Boundary, Sample + 1);
	}
}

void FQuartzClockManager::QueueCommand(const FAudioCommand& C, EPendingKind Kind, int64 Sample)
{
	const int32 Slot = C.Clock;
	FPendingCommand P;
	P.bUsed = true;
	P.Kind = Kind;
	P.Clock = Slot;
	P.CommandId = C.CommandId;
	P.Order = NextOrder++;
	P.Voice = C.Voice;
	P.Value = C.Value;
	P.Boundary = C.Boundary;
	if (Slot < 0 || Slot >= MaxClocks || !Clocks[Slot].IsActive())
	{
		// The event is built by hand because CommandEvent would index Clocks with a slot that may
		// be out of range. It carries no clock name.
		FAudioEvent E;
		E.Type = EAudioEventType::Command;
		E.Sample = Sample;
		E.CommandId = C.CommandId;
		E.CommandSubType = EQuartzCommandDelegateSubType::CommandOnFailedToQueue;
		Events.Enqueue(E);
		if (Kind == EPendingKind::StartVoice) Mixer.StopVoice(C.Voice, Sample);
		return;
	}
	FQuartzClock& Clock = Clocks[Slot];
	const FQuartzQuantizationBoundary& B = C.Boundary;
	// A reset restarts a running or paused clock but leaves a stopped one stopped; only the resume
	// flag below starts that.
	if (B.bResetClockOnQueued && Clock.GetState() != FQuartzClock::EState::Stopped)
	{
		Clock.Stop();
		StartClockAt(Slot, Sample);
	}
	if (B.bResumeClockOnQueued) StartClockAt(Slot, Sample);
	// Read after the reset and resume steps, since both can change the state. The search for a
	// free slot also comes after them, because a fresh start may fire waiting commands and free
	// their slots.
	const FQuartzClock::EState State = Clock.GetState();
	FPendingCommand* FreeSlot = nullptr;
	for (FPendingCommand& Q : Pending)
		if (!Q.bUsed) { FreeSlot = &Q; break; }
	if ((B.bCancelCommandIfClockIsNotRunning && State != FQuartzClock::EState::Running) || !FreeSlot)
	{
		Cancel(P, Sample, EQuartzCommandDelegateSubType::CommandOnFailedToQueue);
		return;
	}
	CommandEvent(Slot, P.CommandId, EQuartzCommandDelegateSubType::CommandOnQueued, Sample);
	const bool bStopped = State == FQuartzClock::EState::Stopped;
	// An immediate command fires now even on a paused or stopped clock; only a stopped clock
	// combined with bFireOnClockStart makes it wait.
	if (IsImmediate(B.Quantization) && !(bStopped && B.bFireOnClockStart))
	{
		Fire(P, Sample);
		return;
	}
	// A stopped clock gives no target yet, so StartClockAt works it out later. A paused clock does
	// give one, and the command rests until Tick sees the clock running again.
	if (bStopped)
		P.bWaitingForStart = true;
	else
		P.Target = Clock.NextBoundary(B, Sample);
	P.bStored = true;
	*FreeSlot = P;
	++NumPending;
}

void FQuartzClockManager::ProcessCommand(const FAudioCommand& C, int64 Sample)
{
	if (C.Clock < 0 || C.Clock >= MaxClocks)
	{
		// A voice request for an invalid slot still goes on to QueueCommand, which reports the
		// failure and stops the voice. Other commands are ignored.
		if (C.Type == EAudioCommandType::PlayVoiceQuantized) QueueCommand(C, EPendingKind::StartVoice, Sample);
		return;
	}
	FQuartzClock& Clock = Clocks[C.Clock];
	switch (C.Type)
	{
	case EAudioCommandType::CreateClock:
		if (!Clock.IsActive())
			Clock.Activate(C.ClockName, C.NumBeats, C.BeatType, SampleRate);
		else if (C.bFlag)
			Clock.SetTimeSignature(C.NumBeats, C.BeatType);
		break;
	case EAudioCommandType::RemoveClock:
		// Canceling comes before Deactivate because the events read the name from the clock.
		for (FPendingCommand& P : Pending)
			if (P.bUsed && P.Clock == C.Clock) Cancel(P, Sample, EQuartzCommandDelegateSubType::CommandOnCanceled);
		Clock.Deactivate();
		break;
	case EAudioCommandType::StartClock:
		if (Clock.IsActive()) StartClockAt(C.Clock, Sample);
		break;
	case EAudioCommandType::PauseClock:
		if (Clock.GetState() != FQuartzClock::EState::Running) break;
		Clock.Pause(Sample);
		ClockEvent(C.Clock, EAudioEventType::ClockPaused, Sample);
		break;
	case EAudioCommandType::StopClock:
		if (!Clock.IsActive()) break;
		// Sent before Stop so that the event carries the position the clock had reached.
		if (Clock.GetState() != FQuartzClock::EState::Stopped) ClockEvent(C.Clock, EAudioEventType::ClockStopped, Sample);
		Clock.Stop();
		for (FPendingCommand& P : Pending)
		{
			if (!P.bUsed || P.Clock != C.Clock) continue;
			if (C.bFlag)
				Cancel(P, Sample, EQuartzCommandDelegateSubType::CommandOnCanceled);
			else
				P.bWaitingForStart = true;
		}
		break;
	case EAudioCommandType::SetTempoQuantized: QueueCommand(C, EPendingKind::SetTempo, Sample); break;
	case EAudioCommandType::PlayVoiceQuantized: QueueCommand(C, EPendingKind::StartVoice, Sample); break;
	case EAudioCommandType::SetMetronomeMask: Clock.SetMetronomeMask(C.Mask, Sample); break;
	default: break;
	}
}

// Splits the block at each tempo change. For a block from 1000 to 1512 with a change due at 1200,
// beats and voices before 1200 use the old tempo, the change fires at 1200, and the loop goes on
// from there to 1512. Each further pass follows at least one fired change, so the loop ends.
void FQuartzClockManager::Tick(int64 BlockStart, int32 NumFrames)
{
	const int64 End = BlockStart + NumFrames;
	for (int32 Slot = 0; Slot < MaxClocks; ++Slot)
	{
		FQuartzClock& Clock = Clocks[Slot];
		if (!Clock.IsActive() || Clock.GetState() != FQuartzClock::EState::Running) continue;
		if (NumPending == 0)
		{
			Clock.EmitMetronome(End, Events);
			continue;
		}
		int64 Cur = BlockStart;
		for (;;)
		{
			// The segment runs at one tempo: up to the first tempo change due in this block.
			int64 SegmentEnd = End;
			for (const FPendingCommand& P : Pending)
				if (P.bUsed && !P.bWaitingForStart && P.Clock == Slot && P.Kind == EPendingKind::SetTempo)
					SegmentEnd = std::min(SegmentEnd, std::max(Cur, Clock.SampleOf(P.Target)));
			Clock.EmitMetronome(SegmentEnd, Events);
			// Sounds due in the segment start in sample order, then in the order they were queued.
			for (;;)
			{
				FPendingCommand* Next = nullptr;
				int64 NextSample = 0;
				for (FPendingCommand& P : Pending)
				{
					if (!P.bUsed || P.bWaitingForStart || P.Clock != Slot || P.Kind != EPendingKind::StartVoice) continue;
					// Worked out anew on each pass, because a tempo change moves the sample at
					// which a target falls. A target already in the past is moved up to Cur.
					const int64 S = std::max(Cur, Clock.SampleOf(P.Target));
					// A voice due exactly at SegmentEnd is left for the next segment, so it starts
					// after a tempo change on the same sample. At the end of the block it waits
					// for the next one.
					if (S < SegmentEnd && (!Next || S < NextSample || (S == NextSample && P.Order < Next->Order)))
					{
						Next = &P;
						NextSample = S;
					}
				}
				if (!Next) break;
				Fire(*Next, NextSample);
			}
			// A tempo change due exactly at End is not fired here; it belongs to the first sample
			// of the next block.
			if (SegmentEnd == End) break;
			// The tempo changes due at the segment's end, in queue order.
			for (;;)
			{
				FPendingCommand* Next = nullptr;
				for (FPendingCommand& P : Pending)
					if (P.bUsed && !P.bWaitingForStart && P.Clock == Slot && P.Kind == EPendingKind::SetTempo
						&& std::max(Cur, Clock.SampleOf(P.Target)) <= SegmentEnd && (!Next || P.Order < Next->Order))
						Next = &P;
				if (!Next) break;
				Fire(*Next, SegmentEnd);
			}
			Cur = SegmentEnd;
		}
	}
}

void FQuartzClockManager::PublishTimestamps(int64 Sample)
{
	for (int32 Slot = 0; Slot < MaxClocks; ++Slot) Clocks[Slot].PublishTimestamp(Sample);
}
