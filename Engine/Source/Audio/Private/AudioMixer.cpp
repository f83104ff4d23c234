/*
 * Mixes a fixed set of voice slots into interleaved stereo float blocks and reports starts and
 * finishes through a queue. A slot goes from idle to prepared to playing and back to idle:
 * PrepareVoice fills it, StartVoiceAt gives it a start sample, and Render plays it until the
 * buffer ends or StopVoice releases it. Handles carry a slot index and a serial, so a handle to an
 * earlier use of a slot finds nothing.
 */
#include "AudioMixer.h"
#include "Sound/SoundBuffer.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Each curve runs from 0 at T = 0 to 1 at T = 1. Halfway, Logarithmic gives about 0.74, Sin 0.71,
// and SCurve and the default 0.5.
float FadeGain(EAudioFaderCurve Curve, float T)
{
	switch (Curve)
	{
	case EAudioFaderCurve::Logarithmic: return std::log10(1.0f + 9.0f * T);
	case EAudioFaderCurve::SCurve: return T * T * (3.0f - 2.0f * T);
	case EAudioFaderCurve::Sin: return std::sin(T * 1.57079632679f);
	default: return T;
	}
}
}

FAudioMixer::FAudioMixer(int32 NumVoices, int32 InSampleRate, TAudioSpscQueue<FAudioEvent>& InEvents)
	: SampleRate(InSampleRate), Events(InEvents)
{
	Voices.resize((size_t)std::max(NumVoices, 1));
}

FAudioMixer::FVoice* FAudioMixer::Find(FAudioVoiceHandle Voice)
{
	if (!Voices.IsValidIndex(Voice.Index)) return nullptr;
	FVoice& V = Voices[Voice.Index];
	return V.Serial == Voice.Serial && V.State != EVoiceState::Idle ? &V : nullptr;
}

void FAudioMixer::PrepareVoice(FAudioVoiceHandle Voice, const FSoundBuffer* Buffer, const FAudioPlayParams& Params)
{
	if (!Voices.IsValidIndex(Voice.Index) || !Buffer) return;
	FVoice& V = Voices[Voice.Index];
	V = FVoice{};
	V.Buffer = Buffer;
	V.Serial = Voice.Serial;
	V.State = EVoiceState::Prepared;
	// Start offset to the nearest frame of the buffer.
	V.Frame = std::max<int64>(0, (int64)std::llround((double)Params.StartTime * Buffer->GetSampleRate()));
	V.Volume = Params.VolumeMultiplier;
	V.FadeLevel = Params.FadeVolumeLevel;
	V.FadeFrames = std::max<int64>(0, (int64)std::llround((double)Params.FadeInDuration * SampleRate));
	V.FadeCurve = Params.FadeCurve;
}

bool FAudioMixer::StartVoiceAt(FAudioVoiceHandle Voice, int64 Sample)
{
	FVoice* V = Find(Voice);
	if (!V || V->State != EVoiceState::Prepared) return false;
	V->State = EVoiceState::Playing;
	V->StartSample = Sample;
	FAudioEvent E;
	E.Type = EAudioEventType::SoundStarted;
	E.Sample = Sample;
	E.Voice = Voice;
	Events.Enqueue(E);
	return true;
}

// The serial stays in the idle slot, but Find skips idle voices, so a second stop queues no second
// finish event.
void FAudioMixer::Release(FVoice& V, int32 Index, int64 Sample)
{
	FAudioEvent E;
	E.Type = EAudioEventType::SoundFinished;
	E.Sample = Sample;
	E.Voice = FAudioVoiceHandle{Index, V.Serial};
	V.State = EVoiceState::Idle;
	V.Buffer = nullptr;
	Events.Enqueue(E);
}

void FAudioMixer::StopVoice(FAudioVoiceHandle Voice, int64 Sample)
{
	if (FVoice* V = Find(Voice)) Release(*V, Voice.Index, Sample);
}

void FAudioMixer::SetVoicePaused(FAudioVoiceHandle Voice, bool bPaused)
{
	if (FVoice* V = Find(Voice)) V->bPaused = bPaused;
}

void FAudioMixer::SetVoiceVolume(FAudioVoiceHandle Voice, float Volume)
{
	if (FVoice* V = Find(Voice)) V->Volume = Volume;
}

void FAudioMixer::MixVoice(FVoice& V, float* Out, int32 NumFrames)
{
	const FSoundBuffer& B = *V.Buffer;
	const int32 Channels = B.GetNumChannels();
	const float* Src = B.GetData() + V.Frame * Channels;
	// A mono source feeds both sides; past two channels only the first two are heard.
	const int32 Right = Channels > 1 ? 1 : 0;
	int32 I = 0;
	// Fade segment: gain follows the curve frame by frame.
	if (V.FadeDone < V.FadeFrames)
	{
		// FadeDone carries over between blocks. A fade of 4 frames has T = 0, 0.25, 0.5 and 0.75,
		// and the loop below goes on at full level.
		const int32 N = (int32)std::min<int64>(NumFrames, V.FadeFrames - V.FadeDone);
		const float InvFade = 1.0f / (float)V.FadeFrames;
		for (; I < N; ++I, Src += Channels)
		{
			const float G = V.Volume * V.FadeLevel * FadeGain(V.FadeCurve, (float)(V.FadeDone + I) * InvFade);
			Out[2 * I] += Src[0] * G;
			Out[2 * I + 1] += Src[Right] * G;
		}
		V.FadeDone += N;
	}
	const float G = V.Volume * V.FadeLevel;
	for (; I < NumFrames; ++I, Src += Channels)
	{
		Out[2 * I] += Src[0] * G;
		Out[2 * I + 1] += Src[Right] * G;
	}
	V.Frame += NumFrames;
}

void FAudioMixer::Render(float* Out, int64 BlockStart, int32 NumFrames)
{
	std::memset(Out, 0, sizeof(float) * 2 * (size_t)NumFrames);
	const int64 BlockEnd = BlockStart + NumFrames;
	for (int32 Index = 0; Index < Voices.Num(); ++Index)
	{
		FVoice& V = Voices[Index];
		if (V.State != EVoiceState::Playing || V.StartSample >= BlockEnd) continue;
		// A voice that starts at 1100 in a block from 1000 leaves the first 100 frames untouched;
		// a start already past plays from the block's first frame without skipping any of the
		// sound.
		const int32 Offset = (int32)std::max<int64>(0, V.StartSample - BlockStart);
		const int64 Left = V.Buffer->GetNumFrames() - V.Frame;
		if (!V.bPaused && Left > 0)
		{
			const int32 N = (int32)std::min<int64>(NumFrames - Offset, Left);
			MixVoice(V, Out + 2 * Offset, N);
			if (V.Frame >= V.Buffer->GetNumFrames()) Release(V, Index, BlockStart + Offset + N);
		}
		else if (Left <= 0)
		{
			// A start time at or past the buffer's end comes here and finishes with no sound, even
			// when paused.
			Release(V, Index, BlockStart + Offset);
		}
	}
}
