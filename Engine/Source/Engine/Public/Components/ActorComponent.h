/*
 * Declares the base of actor components and the state they move through: registered, initialised,
 * playing, active and being destroyed. Each state has its own flag, changed by its own methods,
 * and UWorld::TickActors ticks a component only when it is registered, has begun play and its tick
 * function is due.
 */
#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"
#include "Engine/EngineTypes.h"
#include "Engine/EngineBaseTypes.h"

class AActor;
class UWorld;

// A piece of an actor's behaviour. Registered with the world while its owner
// is in a world; begins play with its owner.
UCLASS(Abstract)
class ENGINE_API UActorComponent : public UObject
{
	DECLARE_UCLASS(UActorComponent, UObject)
public:
	UActorComponent();

	FActorComponentTickFunction PrimaryComponentTick;
	bool bAutoActivate = true;
	bool bWantsInitializeComponent = false;

	AActor* GetOwner() const { return OwnerPrivate; }
	// Gives null when the owner is not a T.
	template <typename T> T* GetOwner() const { return Cast<T>(GetOwner()); }
	UWorld* GetWorld() const override;

	void RegisterComponent();
	void UnregisterComponent();
	bool IsRegistered() const { return bRegistered; }
	virtual void OnRegister();
	virtual void OnUnregister() {}

	// An override must call this version, or HasBeenInitialized stays false.
	virtual void InitializeComponent() { bHasBeenInitialized = true; }
	virtual void UninitializeComponent() { bHasBeenInitialized = false; }
	bool HasBeenInitialized() const { return bHasBeenInitialized; }

	virtual void BeginPlay();
	virtual void EndPlay(EEndPlayReason::Type EndPlayReason);
	bool HasBegunPlay() const { return bHasBegunPlay; }

	// Empty by default; the world passes the dilated frame time.
	virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) {}
	void SetComponentTickEnabled(bool bEnabled) { PrimaryComponentTick.SetTickFunctionEnable(bEnabled); }
	bool IsComponentTickEnabled() const { return PrimaryComponentTick.IsTickFunctionEnabled(); }

	virtual void Activate(bool bReset = false);
	virtual void Deactivate();
	void SetActive(bool bNewActive, bool bReset = false);
	bool IsActive() const { return bIsActive; }

	// Unregisters, ends play and leaves the owner; the component becomes garbage.
	virtual void DestroyComponent(bool bPromoteChildren = false);
	bool IsBeingDestroyed() const { return bIsBeingDestroyed; }

	void ReceiveBeginPlay();
	void ReceiveEndPlay(EEndPlayReason::Type EndPlayReason);

private:
	// Private, with only getters shown, so derived classes can read the owner but not reassign it.
	TObjectPtr<AActor> OwnerPrivate;
	bool bRegistered = false;
	bool bHasBeenInitialized = false;
	bool bHasBegunPlay = false;
	bool bIsActive = false;
	bool bIsBeingDestroyed = false;
};
