/*
 * Loads a sound asset's audio from the file it names and hands out the decoded buffer at the rate
 * a caller needs. PostLoad resolves SourceFile beside the package and calls LoadFromFile, which
 * decodes at the main device's rate and fills the reflected properties. GetSoundBuffer later
 * decodes the remembered file again if another rate is wanted.
 */
#include "Sound/SoundWave.h"
#include "AudioDeviceManager.h"
#include "AudioLog.h"
#include "Misc/PackageName.h"

IMPLEMENT_UCLASS(USoundBase, "/Script/Engine", CLASS_Abstract, nullptr)
{
	BF_FUNCTION(GetDuration, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public);
}

IMPLEMENT_UCLASS(USoundWave, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(SourceFile, CPF_Edit);
	// Derived from the decoded file on each load, hence transient like the two below.
	BF_PROPERTY(Duration, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
	BF_PROPERTY(NumChannels, CPF_Transient);
	BF_PROPERTY(SampleRate, CPF_Transient);
}

namespace
{
int32 DeviceSampleRate()
{
	const FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
	// Assets can load before the device starts; the default settings' rate then stands in.
	return Device ? Device->GetSampleRate() : FAudioDeviceSettings().SampleRate;
}
}

void USoundWave::PostLoad()
{
	Super::PostLoad();
	if (SourceFile.IsEmpty())
	{
		UE_LOG(LogAudio, Warning, "Sound %s names no SourceFile; it has nothing to play", *GetPathName());
		return;
	}
	// The path checks (mount point, "..", absolute paths) log their refusal.
	FString Filename;
	if (!FPackageName::TryGetFileBesidePackage(GetPackage()->GetName(), SourceFile, Filename))
	{
		UE_LOG(LogAudio, Warning, "Sound %s: SourceFile \"%s\" refused; it has nothing to play", *GetPathName(), *SourceFile);
		return;
	}
	LoadFromFile(Filename);
}

bool USoundWave::LoadFromFile(const FString& Filename)
{
	Buffer = FSoundBuffer::LoadFromFile(Filename, DeviceSampleRate());
	LoadedFilename = Filename;
	if (!Buffer)
	{
		UE_LOG(LogAudio, Warning, "Sound %s has no buffer: %s could not be decoded", *GetPathName(), *Filename);
		Duration = 0.0f;
		NumChannels = SampleRate = 0;
		return false;
	}
	Duration = (float)Buffer->GetDuration();
	NumChannels = Buffer->GetNumChannels();
	// The file's own rate, which can differ from the buffer's after resampling.
	SampleRate = Buffer->GetSourceSampleRate();
	return true;
}

TSharedPtr<const FSoundBuffer> USoundWave::GetSoundBuffer(int32 TargetSampleRate)
{
	// A sound whose first load failed is not retried here.
	if (Buffer && Buffer->GetSampleRate() != TargetSampleRate && !LoadedFilename.IsEmpty())
	{
		UE_LOG(LogAudio, Log, "Sound %s decoded again at %d Hz", *GetPathName(), TargetSampleRate);
		TSharedPtr<const FSoundBuffer> Again = FSoundBuffer::LoadFromFile(LoadedFilename, TargetSampleRate);
		// Voices that share the old buffer keep it alive through their own references.
		if (Again) Buffer = Again;
	}
	return Buffer;
}
