#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Subsystems/EngineSubsystem.h"

// Drives input while the engine runs: schedules the command line's injected
// taps ("-input=Escape@2,SpaceBar@3.5") at start-up, and at the start of
// every frame advances the key state to the frame's game time and lets every
// local player's enhanced input process the frame.
UCLASS()
class UInputEngineSubsystem : public UEngineSubsystem
{
	DECLARE_UCLASS(UInputEngineSubsystem, UEngineSubsystem)
public:
	UInputEngineSubsystem() = default;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

private:
	void BeginFrame();
	FDelegateHandle BeginFrameHandle;
};
