/*
 * Connects the game thread to the render path through two queues: play and control requests go out
 * as commands, and events come back stamped with a sample position. The game thread owns the voice
 * slots and hands out handles made of an index and a serial. RenderBlock carries out waiting
 * commands, ticks the clocks, mixes and then publishes the new position. PumpEvents has to be
 * called regularly, because it delivers the events that position has passed and frees the slots of
 * finished sounds.
 */
#include "AudioDevice.h"
#include "AudioCommand.h"
#include "AudioLog.h"
#include "AudioMixer.h"
#include "NullAudioDevice.h"
#include "SDLAudioDevice.h"
#include "Sound/SoundBuffer.h"
#include "WavWriterAudioDevice.h"
#include <algorithm>

// The caller gets a device in every case: a type without a branch here, or an output that fails to
// open, ends in the null device.
TUniquePtr<FAudioDevice> FAudioDevice::Create(EAudioDeviceType Type, const FAudioDeviceSettings& Settings)
{
	TUniquePtr<FAudioDevice> Device;
	if (Type == EAudioDeviceType::SDL) Device = MakeUnique<FSDLAudioDevice>(Settings);
	else if (Type == EAudioDeviceType::WavWriter) Device = MakeUnique<FWavWriterAudioDevice>(Settings);
	if (Device && !Device->Open())
	{
		UE_LOG(LogAudio, Warning, "Audio output could not open; using the null device");
		Device.reset();
	}
	if (!Device)
	{
		Device = MakeUnique<FNullAudioDevice>(Settings);
		Device->Open();
	}
	return Device;
}

// Settings are brought into range before anything is sized by them: queues of at least 16 entries,
// at least one voice, and 48000 Hz if no positive rate is given. The mixer is built before the
// clock manager, which takes a reference to it.
FAudioDevice::FAudioDevice(const FAudioDeviceSettings& InSettings)
	: Settings(InSettings), Events((uint32)std::max(InSettings.EventQueueCapacity, 16))
{
	if (Settings.SampleRate <= 0) Settings.SampleRate = 48000;
	Settings.NumVoices = std::max(Settings.NumVoices, 1);
	Commands = MakeUnique<TAudioSpscQueue<FAudioCommand>>((uint32)std::max(Settings.CommandQueueCapacity, 16));
	Mixer = MakeUnique<FAudioMixer>(Settings.NumVoices, Settings.SampleRate, Events);
	ClockManager = MakeUnique<FQuartzClockManager>(*this, *Mixer, Events, Settings.SampleRate);
	GameVoices.resize((size_t)Settings.NumVoices);
	Undelivered.reserve(256);
}

FAudioDevice::~FAudioDevice() = default;

// ---------------------------------------------------------------- game thread

bool FAudioDevice::SendCommand(const FAudioCommand& Command)
{
	// A full queue drops the request instead of making the game thread wait; the play methods use
	// the result to give their voice back.
	if (Commands->Enqueue(Command)) return true;
	UE_LOG(LogAudio, Error, "Audio command queue is full (%u); request %d dropped", Commands->Capacity(), (int32)Command.Type);
	return false;
}

// Takes the first free slot and raises its serial, so older handles stop matching: once slot 3 is
// reused with serial 8, handle {3, 7} is ignored.
FAudioVoiceHandle FAudioDevice::AllocateVoice(TSharedPtr<const FSoundBuffer> Sound)
{
	if (!Sound)
	{
		UE_LOG(LogAudio, Warning, "Play without a sound ignored");
		return {};
	}
	for (int32 I = 0; I < GameVoices.Num(); ++I)
	{
		FGameVoice& V = GameVoices[I];
		if (V.bInUse) continue;
		V.bInUse = true;
		// Commands carry only a raw buffer pointer, so this shared reference keeps the sound alive
		// until the slot is released.
		V.Sound = std::move(Sound);
		++V.Serial;
		return FAudioVoiceHandle{I, V.Serial};
	}
	// Sound is moved from only when a slot is found, so its name can still be read here.
	UE_LOG(LogAudio, Warning, "All %d voices are playing; sound '%s' not played", GameVoices.Num(), *Sound->GetName());
	return {};
}

void FAudioDevice::ReleaseVoice(FAudioVoiceHandle Voice)
{
	if (!GameVoices.IsValidIndex(Voice.Index)) return;
	FGameVoice& V = GameVoices[Voice.Index];
	if (!V.bInUse || V.Serial != Voice.Serial) return;
	V.bInUse = false;
	V.Sound.Reset();
}

FAudioVoiceHandle FAudioDevice::PlaySound(TSharedPtr<const FSoundBuffer> Sound, const FAudioPlayParams& Params)
{
	FAudioCommand C;
	C.Type = EAudioCommandType::PlayVoice;
	// Read before the pointer is moved into AllocateVoice below.
	C.Buffer = Sound.Get();
	C.Play = Params;
	C.Voice = AllocateVoice(std::move(Sound));
	if (!C.Voice.IsValid()) return {};
	if (!SendCommand(C))
	{
		// The render path never saw this play and will send no SoundFinished for it, so the slot
		// is freed here.
		ReleaseVoice(C.Voice);
		return {};
	}
	return C.Voice;
}

FAudioVoiceHandle FAudioDevice::PlaySoundQuantized(TSharedPtr<const FSoundBuffer> Sound, const FAudioPlayParams& Params, FName ClockName,
	const FQuartzQuantizationBoundary& Boundary, FAudioEventCallback OnCommandEvent)
{
	FAudioCommand C;
	C.Type = EAudioCommandType::PlayVoiceQuantized;
	C.Buffer = Sound.Get();
	C.Play = Params;
	C.Boundary = Boundary;
	C.Clock = ClockManager->FindClock(ClockName);
	if (C.Clock == INDEX_NONE) UE_LOG(LogAudio, Warning, "Quantized play on unknown clock '%s' fails to queue", *ClockName.ToString());
	C.Voice = AllocateVoice(std::move(Sound));
	if (!C.Voice.IsValid()) return {};
	// An unknown clock still goes through the render path so the caller hears of the failure.
	C.CommandId = ClockManager->AddCommandCallback(std::move(OnCommandEvent));
	if (!SendCommand(C))
	{
		ReleaseVoice(C.Voice);
		return {};
	}
	return C.Voice;
}

void FAudioDevice::SendVoiceCommand(EAudioCommandType Type, FAudioVoiceHandle Voice, float Value, bool bFlag)
{
	// Requests for a voice that has ended or whose slot was reused stop here.
	if (!IsSoundActive(Voice)) return;
	FAudioCommand C;
	C.Type = Type;
	C.Voice = Voice;
	C.Value = Value;
	C.bFlag = bFlag;
	SendCommand(C);
}

// Does not free the slot; that happens when PumpEvents delivers a SoundFinished event for the
// voice.
void FAudioDevice::StopSound(FAudioVoiceHandle Voice) { SendVoiceCommand(EAudioCommandType::StopVoice, Voice, 0.0f, false); }

void FAudioDevice::SetSoundPaused(FAudioVoiceHandle Voice, bool bPaused) { SendVoiceCommand(EAudioCommandType::PauseVoice, Voice, 0.0f, bPaused); }

void FAudioDevice::SetSoundVolume(FAudioVoiceHandle Voice, float Volume) { SendVoiceCommand(EAudioCommandType::SetVoiceVolume, Voice, Volume, false); }

bool FAudioDevice::IsSoundActive(FAudioVoiceHandle Voice) const
{
	return GameVoices.IsValidIndex(Voice.Index) && GameVoices[Voice.Index].bInUse && GameVoices[Voice.Index].Serial == Voice.Serial;
}

void FAudioDevice::PumpEvents()
{
	// Read before draining: events of a block rendered in between lie at or past this position and
	// wait for a later pump.
	const int64 Position = GetSamplePosition();
	FAudioEvent E;
	while (Events.Dequeue(E)) Undelivered.Add(E);
	const uint64 Dropped = Events.GetNumRejected();
	// The queue's count is a running total, so only the increase is logged: 12 after a reported 10
	// means 2 lost.
	if (Dropped != ReportedDropped)
	{
		UE_LOG(LogAudio, Error, "Audio event queue overflowed: %llu events lost", (unsigned long long)(Dropped - ReportedDropped));
		ReportedDropped = Dropped;
	}
	// Events for the same sample keep their order of arrival.
	std::stable_sort(Undelivered.begin(), Undelivered.end(), [](const FAudioEvent& A, const FAudioEvent& B) { return A.Sample < B.Sample; });
	// The comparison is strict: with events at 100, 480 and 900 and a position of 480, only the
	// first is delivered.
	int32 Count = 0;
	while (Count < Undelivered.Num() && Undelivered[Count].Sample < Position) ++Count;
	if (Count == 0) return;
	// Callbacks may play sounds or pump again: deliver from a copy.
	TArray<FAudioEvent> Due(Undelivered.begin(), Undelivered.begin() + Count);
	Undelivered.RemoveAt(0, Count);
	for (const FAudioEvent& Ev : Due)
	{
		// Released before the callbacks run, so a listener can play a new sound in the same slot
		// at once.
		if (Ev.Type == EAudioEventType::SoundFinished) ReleaseVoice(Ev.Voice);
		ClockManager->DeliverEvent(Ev);
		// Iterating over a copy lets a listener add or remove listeners; one removed during this
		// event may still be called for it.
		for (auto& [Handle, Listener] : std::map<int32, FAudioEventCallback>(Listeners)) Listener(Ev);
		if (TraceHook) TraceHook(Ev.GetName(), Ev.Sample, Ev);
	}
}

int32 FAudioDevice::AddEventListener(FAudioEventCallback Listener)
{
	Listeners[NextListener] = std::move(Listener);
	return NextListener++;
}

void FAudioDevice::RemoveEventListener(int32 Handle) { Listeners.erase(Handle); }

// ---------------------------------------------------------------- render path

void FAudioDevice::ExecuteCommand(const FAudioCommand& C, int64 Sample)
{
	switch (C.Type)
	{
	case EAudioCommandType::PlayVoice:
		Mixer->PrepareVoice(C.Voice, C.Buffer, C.Play);
		Mixer->StartVoiceAt(C.Voice, Sample);
		break;
	case EAudioCommandType::PlayVoiceQuantized:
		// The voice is only prepared here; its start is left to the clock manager.
		Mixer->PrepareVoice(C.Voice, C.Buffer, C.Play);
		ClockManager->ProcessCommand(C, Sample);
		break;
	case EAudioCommandType::StopVoice: Mixer->StopVoice(C.Voice, Sample); break;
	case EAudioCommandType::PauseVoice: Mixer->SetVoicePaused(C.Voice, C.bFlag); break;
	case EAudioCommandType::SetVoiceVolume: Mixer->SetVoiceVolume(C.Voice, C.Value); break;
	default: ClockManager->ProcessCommand(C, Sample); break;
	}
}

// Commands take effect at the block's first sample, however late they were sent. Clocks tick
// before mixing, so what they start within this block can still be heard in it.
void FAudioDevice::RenderBlock(float* Out, int32 NumFrames)
{
	const int64 BlockStart = RenderSample;
	FAudioCommand C;
	while (Commands->Dequeue(C)) ExecuteCommand(C, BlockStart);
	ClockManager->Tick(BlockStart, NumFrames);
	Mixer->Render(Out, BlockStart, NumFrames);
	RenderSample = BlockStart + NumFrames;
	ClockManager->PublishTimestamps(RenderSample);
	// Stored last with release order, so a thread that acquires this position also sees the events
	// and timestamps written before it.
	SamplePosition.store(RenderSample, std::memory_order_release);
}
