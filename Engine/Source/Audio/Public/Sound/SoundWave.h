#pragma once
#include "Sound/SoundBase.h"

// A sound asset: its descriptor names the media file beside it
// (SourceFile="Music.ogg"; WAV, FLAC or Ogg Vorbis), decoded when the asset
// loads. A missing or undecodable file is logged and leaves the wave without
// a buffer; it then plays nothing.
UCLASS()
class USoundWave : public USoundBase
{
	DECLARE_UCLASS(USoundWave, USoundBase)
public:
	USoundWave() = default;

	// The media file, relative to the descriptor's folder.
	FString SourceFile;
	// Of the decoded file; set by the decode.
	float Duration = 0.0f;
	int32 NumChannels = 0;
	int32 SampleRate = 0;

	void PostLoad() override;

	// Decodes a file given by its path on disk, at the main device's rate
	// (48 kHz without a device). False (logged) when it cannot be decoded.
	bool LoadFromFile(const FString& Filename);

	TSharedPtr<const FSoundBuffer> GetSoundBuffer(int32 TargetSampleRate) override;
	bool IsPlayable() const override { return Buffer.IsValid(); }
	float GetDuration() const override { return Buffer ? Duration : 0.0f; }

private:
	// The decoded file on disk, kept to decode again at another rate.
	FString LoadedFilename;
	TSharedPtr<const FSoundBuffer> Buffer;
};
