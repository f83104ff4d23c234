#pragma once
#include "Subsystems/Subsystem.h"

class UGameInstance;

// Lives as long as the game instance; one of each class.
UCLASS(Abstract)
class ENGINE_API UGameInstanceSubsystem : public USubsystem
{
	DECLARE_UCLASS(UGameInstanceSubsystem, USubsystem)
public:
	UGameInstanceSubsystem() = default;
	UGameInstance* GetGameInstance() const;
};
