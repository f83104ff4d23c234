/*
 * Ties the audio device to the engine's life: it starts after the base subsystem is initialized
 * and shuts down before the base is torn down.
 */
#include "AudioEngineSubsystem.h"
#include "AudioDeviceManager.h"
#include "Misc/CommandLine.h"

IMPLEMENT_UCLASS(UAudioEngineSubsystem, "/Script/AudioMixer", CLASS_None, nullptr) {}

void UAudioEngineSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	FAudioDeviceManager::Get().Startup(FCommandLine::Get());
}

void UAudioEngineSubsystem::Deinitialize()
{
	FAudioDeviceManager::Get().Shutdown();
	Super::Deinitialize();
}
