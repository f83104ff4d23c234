#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

class FSubsystemCollectionBase;

// An object that lives as long as its owner (the engine, a game instance, a
// world or a local player), one per class, made by the owner's collection.
UCLASS(Abstract)
class ENGINE_API USubsystem : public UObject
{
	DECLARE_UCLASS(USubsystem, UObject)
public:
	USubsystem() = default;
	// Asked on the class default object before an instance is made.
	virtual bool ShouldCreateSubsystem(UObject* Outer) const { return true; }
	virtual void Initialize(FSubsystemCollectionBase& Collection) {}
	virtual void Deinitialize() {}
};

// A subsystem whose classes are found among the registered classes at start.
UCLASS(Abstract)
class ENGINE_API UDynamicSubsystem : public USubsystem
{
	DECLARE_UCLASS(UDynamicSubsystem, USubsystem)
public:
	UDynamicSubsystem() = default;
};
