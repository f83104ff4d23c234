#pragma once
#include "Subsystems/Subsystem.h"
#include "Engine/EngineTypes.h"
#include "Stats/Stats.h"

class UWorld;

// One per world of the types it supports (game, editor and play-in-editor by
// default). Initialize runs while the world is still initialising; the
// world-begin-play hook when the world starts play; Deinitialize at clean-up.
UCLASS(Abstract)
class ENGINE_API UWorldSubsystem : public USubsystem
{
	DECLARE_UCLASS(UWorldSubsystem, USubsystem)
public:
	UWorldSubsystem() = default;
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	UWorld* GetWorld() const override;
	UWorld& GetWorldRef() const;
	// After every world subsystem has been initialised.
	virtual void PostInitialize() {}
	virtual void OnWorldBeginPlay(UWorld& InWorld) {}

protected:
	virtual bool DoesSupportWorldType(EWorldType::Type WorldType) const;
};

// A world subsystem that is ticked once per frame of its world while it is
// initialised; not while the game is paused unless it says so.
UCLASS(Abstract)
class ENGINE_API UTickableWorldSubsystem : public UWorldSubsystem
{
	DECLARE_UCLASS(UTickableWorldSubsystem, UWorldSubsystem)
public:
	UTickableWorldSubsystem() = default;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	virtual void Tick(float DeltaTime) {}
	// Not pure: every reflected class needs a default object, its bases too.
	virtual TStatId GetStatId() const { return TStatId(); }
	virtual bool IsTickable() const { return true; }
	virtual bool IsTickableWhenPaused() const { return false; }
	virtual bool IsTickableInEditor() const { return false; }
	bool IsInitialized() const { return bInitialized; }

private:
	bool bInitialized = false;
};
