/*
 * Decides which worlds receive a subsystem and keeps the initialised state of tickable ones, which
 * UWorld::Tick checks before ticking them.
 */
#include "Subsystems/WorldSubsystem.h"
#include "Engine/World.h"

IMPLEMENT_UCLASS(UWorldSubsystem, "/Script/Engine", CLASS_Abstract, nullptr) {}
IMPLEMENT_UCLASS(UTickableWorldSubsystem, "/Script/Engine", CLASS_Abstract, nullptr) {}

bool UWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	// Called on the class default object, so the world has to come from the argument, not from
	// GetWorld.
	const UWorld* World = Cast<UWorld>(Outer);
	return World && DoesSupportWorldType(World->WorldType);
}

bool UWorldSubsystem::DoesSupportWorldType(EWorldType::Type WorldType) const
{
	// Other world types get no subsystem unless a subclass overrides this.
	return WorldType == EWorldType::Game || WorldType == EWorldType::Editor || WorldType == EWorldType::PIE;
}

UWorld* UWorldSubsystem::GetWorld() const { return Cast<UWorld>(GetOuter()); }

UWorld& UWorldSubsystem::GetWorldRef() const
{
	UWorld* World = GetWorld();
	check(World);
	return *World;
}

void UTickableWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	// Overrides must call this base version, or the world never ticks them.
	checkf(!bInitialized, "%s initialised twice", *GetName());
	bInitialized = true;
}

void UTickableWorldSubsystem::Deinitialize()
{
	checkf(bInitialized, "%s deinitialised without being initialised", *GetName());
	bInitialized = false;
}
