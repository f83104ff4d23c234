#pragma once
#include "Subsystems/Subsystem.h"

// Lives from engine start-up to shut-down; one of each class.
UCLASS(Abstract)
class ENGINE_API UEngineSubsystem : public UDynamicSubsystem
{
	DECLARE_UCLASS(UEngineSubsystem, UDynamicSubsystem)
public:
	UEngineSubsystem() = default;
};
