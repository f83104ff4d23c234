#pragma once
#include "CoreMinimal.h"
#include "Subsystems/EngineSubsystem.h"

// Opens the main audio device when the engine starts, as the command line
// says (see FAudioDeviceManager::ParseCommandLine), and closes it at shut-down.
UCLASS()
class UAudioEngineSubsystem : public UEngineSubsystem
{
	DECLARE_UCLASS(UAudioEngineSubsystem, UEngineSubsystem)
public:
	UAudioEngineSubsystem() = default;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
};
