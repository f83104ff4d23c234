#pragma once
#include "AudioEvent.h"
#include "AudioPlayParams.h"
#include "AudioSpscQueue.h"
#include "Containers/Array.h"

class FSoundBuffer;

// A fixed set of voices mixed to interleaved stereo. Every method runs on the
// render path: the voices are allocated once, nothing allocates or locks.
class FAudioMixer
{
public:
	FAudioMixer(int32 NumVoices, int32 SampleRate, TAudioSpscQueue<FAudioEvent>& InEvents);

	int32 GetNumVoices() const { return Voices.Num(); }

	// Loads a voice with its buffer; it stays silent until StartVoiceAt.
	void PrepareVoice(FAudioVoiceHandle Voice, const FSoundBuffer* Buffer, const FAudioPlayParams& Params);
	// Starts a prepared voice at a device sample at or after the current block's
	// start. False when the handle no longer names a prepared voice.
	bool StartVoiceAt(FAudioVoiceHandle Voice, int64 Sample);
	// Ends the voice at once; its slot is reported free.
	void StopVoice(FAudioVoiceHandle Voice, int64 Sample);
	void SetVoicePaused(FAudioVoiceHandle Voice, bool bPaused);
	void SetVoiceVolume(FAudioVoiceHandle Voice, float Volume);

	// Writes NumFrames stereo frames starting at device sample BlockStart.
	void Render(float* Out, int64 BlockStart, int32 NumFrames);

private:
	enum class EVoiceState : uint8 { Idle, Prepared, Playing };
	struct FVoice
	{
		const FSoundBuffer* Buffer = nullptr;
		uint32 Serial = 0;
		EVoiceState State = EVoiceState::Idle;
		bool bPaused = false;
		int64 StartSample = 0;
		int64 Frame = 0;
		float Volume = 1.0f;
		float FadeLevel = 1.0f;
		int64 FadeFrames = 0;
		int64 FadeDone = 0;
		EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear;
	};

	FVoice* Find(FAudioVoiceHandle Voice);
	void Release(FVoice& V, int32 Index, int64 Sample);
	void MixVoice(FVoice& V, float* Out, int32 NumFrames);

	TArray<FVoice> Voices;
	int32 SampleRate;
	TAudioSpscQueue<FAudioEvent>& Events;
};
