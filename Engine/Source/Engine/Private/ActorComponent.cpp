/*
 * Takes a component from construction through registration and play to destruction. The
 * constructor finds the owning actor and joins its list, RegisterComponent brings the component up
 * to the state that actor has reached, and DestroyComponent unwinds those steps.
 */
#include "Components/ActorComponent.h"
#include "ContentEvents.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

IMPLEMENT_UCLASS(UActorComponent, "/Script/Engine", CLASS_Abstract, nullptr)
{
	BF_PROPERTY(bAutoActivate, CPF_Edit | CPF_BlueprintVisible);
	BF_FUNCTION(Activate, FUNC_BlueprintCallable | FUNC_Public, "bReset");
	BF_FUNCTION(Deactivate, FUNC_BlueprintCallable | FUNC_Public);
	BF_FUNCTION(IsActive, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
	BF_EVENT(ReceiveBeginPlay, FUNC_Public);
	BF_EVENT_PARAMS(ReceiveEndPlay, FUNC_Public, (EEndPlayReason::Type), "EndPlayReason");
}

UActorComponent::UActorComponent()
{
	// Searches the outer chain, so a component made outside an actor has no owner and no world.
	OwnerPrivate = GetTypedOuter<AActor>();
	if (OwnerPrivate) OwnerPrivate->AddOwnedComponent(this);
}

UWorld* UActorComponent::GetWorld() const { return OwnerPrivate ? OwnerPrivate->GetWorld() : nullptr; }

void UActorComponent::RegisterComponent()
{
	if (bRegistered || bIsBeingDestroyed) return;
	bRegistered = true;
	OnRegister();
	// A component added to an actor already in play catches up.
	if (OwnerPrivate && OwnerPrivate->IsActorInitialized())
	{
		// Before the actor is initialized, AActor::InitializeComponents does these two steps
		// instead.
		if (bAutoActivate && !bIsActive) Activate(true);
		if (bWantsInitializeComponent && !bHasBeenInitialized) InitializeComponent();
	}
	if (OwnerPrivate && OwnerPrivate->HasActorBegunPlay() && !bHasBegunPlay)
	{
		// The actor's own pass over tick functions has already run by now, so this one is
		// registered here.
		PrimaryComponentTick.RegisterTickFunction();
		BeginPlay();
	}
}

void UActorComponent::OnRegister() {}

void UActorComponent::UnregisterComponent()
{
	if (!bRegistered) return;
	// Play ends before OnUnregister, and bRegistered is cleared last, so both still see a
	// registered component.
	if (bHasBegunPlay) EndPlay(EEndPlayReason::RemovedFromWorld);
	OnUnregister();
	bRegistered = false;
}

void UActorComponent::BeginPlay()
{
	bHasBegunPlay = true;
	ReceiveBeginPlay();
}

void UActorComponent::EndPlay(EEndPlayReason::Type EndPlayReason)
{
	// The event is raised while bHasBegunPlay is still true.
	ReceiveEndPlay(EndPlayReason);
	PrimaryComponentTick.UnRegisterTickFunction();
	bHasBegunPlay = false;
}

void UActorComponent::ReceiveBeginPlay()
{
	static const FName EventName("ReceiveBeginPlay");
	RaiseContentEvent<int32>(this, EventName, nullptr);
}

void UActorComponent::ReceiveEndPlay(EEndPlayReason::Type EndPlayReason)
{
	static const FName EventName("ReceiveEndPlay");
	RaiseContentEvent(this, EventName, &EndPlayReason);
}

void UActorComponent::Activate(bool bReset)
{
	bIsActive = true;
}

void UActorComponent::Deactivate() { bIsActive = false; }

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
	if (bNewActive) Activate(bReset);
	else Deactivate();
}

void UActorComponent::DestroyComponent(bool bPromoteChildren)
{
	if (bIsBeingDestroyed) return;
	// Set first, so a nested call returns at once and RegisterComponent refuses the component from
	// now on.
	bIsBeingDestroyed = true;
	UnregisterComponent();
	if (OwnerPrivate) OwnerPrivate->RemoveOwnedComponent(this);
	MarkAsGarbage();
}
