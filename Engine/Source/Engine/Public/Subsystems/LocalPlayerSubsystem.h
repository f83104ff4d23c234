#pragma once
#include "Subsystems/Subsystem.h"

class ULocalPlayer;

// Lives as long as its local player; one of each class per player.
UCLASS(Abstract)
class ENGINE_API ULocalPlayerSubsystem : public USubsystem
{
	DECLARE_UCLASS(ULocalPlayerSubsystem, USubsystem)
public:
	ULocalPlayerSubsystem() = default;
	ULocalPlayer* GetLocalPlayer() const;
};
