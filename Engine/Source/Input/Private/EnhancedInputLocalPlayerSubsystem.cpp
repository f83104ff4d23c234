/*
 * Turns the keys held down into action events for one local player. Applied contexts are flattened
 * by priority into a list of key-to-action mappings, rebuilt when the contexts change, and
 * ProcessInput compares that list with the key state each frame. An action's active flag from the
 * previous frame decides between Started, Triggered and Completed. The events are collected first
 * and then sent down the controller's input stack. Context changes normally only mark the mappings
 * as stale, so several changes between two frames cost one rebuild.
 */
#include "EnhancedInputLocalPlayerSubsystem.h"
#include "EnhancedInputComponent.h"
#include "Engine/LocalPlayer.h"
#include "EngineTrace.h"
#include "GameFramework/PlayerController.h"
#include "InputKeyState.h"
#include "InputMappingContext.h"
#include "UObject/GCObject.h"
#include <algorithm>

IMPLEMENT_USTRUCT(FModifyContextOptions, "/Script/EnhancedInput")
{
	BF_PROPERTY(bIgnoreAllPressedKeysUntilRelease, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bForceImmediately, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bNotifyUserSettings, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_UCLASS(UEnhancedInputLocalPlayerSubsystem, "/Script/EnhancedInput", CLASS_None, nullptr)
{
	BF_FUNCTION(ClearAllMappings, FUNC_BlueprintCallable | FUNC_Public);
}

namespace
{
// Gives the trigger names written to the engine trace; a value not listed reads as None.
const char* TriggerEventName(ETriggerEvent Event)
{
	switch (Event)
	{
	case ETriggerEvent::Triggered: return "Triggered";
	case ETriggerEvent::Started: return "Started";
	case ETriggerEvent::Ongoing: return "Ongoing";
	case ETriggerEvent::Canceled: return "Canceled";
	case ETriggerEvent::Completed: return "Completed";
	default: return "None";
	}
}
}

void UEnhancedInputLocalPlayerSubsystem::AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority,
                                                           const FModifyContextOptions& Options)
{
	// A null context is ignored without requesting a rebuild.
	if (!MappingContext) return;
	UInputMappingContext* Context = const_cast<UInputMappingContext*>(MappingContext);
	FAppliedContext* Existing = AppliedContexts.FindByPredicate([MappingContext](const FAppliedContext& C) { return C.Context == MappingContext; });
	// Applying a context again changes its priority but keeps its place in the list, and that
	// place settles ties between equal priorities.
	if (Existing) Existing->Priority = Priority;
	else AppliedContexts.Add(FAppliedContext{Context, Priority});
	if (Options.bNotifyUserSettings && !UserSettingsContexts.Contains(Context)) UserSettingsContexts.Add(Context);
	ContextsChanged(Options);
}

void UEnhancedInputLocalPlayerSubsystem::RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options)
{
	if (!MappingContext) return;
	// Removing a context that was not applied stops here, so held keys are not ignored and no
	// rebuild is requested.
	if (AppliedContexts.RemoveAll([MappingContext](const FAppliedContext& C) { return C.Context == MappingContext; }) == 0) return;
	if (Options.bNotifyUserSettings) UserSettingsContexts.Remove(const_cast<UInputMappingContext*>(MappingContext));
	ContextsChanged(Options);
}

// Drops the applied contexts but leaves the user settings list as it is. The mappings follow at
// the rebuild, which default options request.
void UEnhancedInputLocalPlayerSubsystem::ClearAllMappings()
{
	AppliedContexts.Empty();
	ContextsChanged(FModifyContextOptions());
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext) const
{
	int32 Priority = 0;
	return HasMappingContext(MappingContext, Priority);
}

// OutFoundPriority is written only when the context is found; a null context is never found.
bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const
{
	for (const FAppliedContext& C : AppliedContexts)
		if (MappingContext && C.Context == MappingContext)
		{
			OutFoundPriority = C.Priority;
			return true;
		}
	return false;
}

void UEnhancedInputLocalPlayerSubsystem::ContextsChanged(const FModifyContextOptions& Options)
{
	// Keys held at this moment are muted until released, so a key that opened a menu, say, does
	// not also trigger an action of the menu's new context.
	if (Options.bIgnoreAllPressedKeysUntilRelease)
		for (const FKey& Key : FInputKeyState::Get().GetKeysDown()) IgnoredKeys.Add(Key);
	RequestRebuildControlMappings(Options);
}

void UEnhancedInputLocalPlayerSubsystem::RequestRebuildControlMappings(const FModifyContextOptions& Options)
{
	// Set before the forced rebuild, which clears it again; otherwise ProcessInput picks it up at
	// its next call.
	bRebuildPending = true;
	if (Options.bForceImmediately) RebuildControlMappings();
}

void UEnhancedInputLocalPlayerSubsystem::RebuildControlMappings()
{
	bRebuildPending = false;
	TArray<FAppliedContext> ByPriority = AppliedContexts;
	// Highest priority first. The stable sort keeps equal priorities in the order they were
	// applied, so the earlier context gets first claim on a key.
	std::stable_sort(ByPriority.begin(), ByPriority.end(), [](const FAppliedContext& A, const FAppliedContext& B) { return A.Priority > B.Priority; });
	Mappings.Reset();
	TSet<FKey> Consumed;
	for (const FAppliedContext& Applied : ByPriority)
	{
		if (!Applied.Context) continue;
		// Consumed keys are gathered per context and merged only after it is done, so two actions
		// of the same context can share a key. For example, if a priority 1 context maps SpaceBar
		// to a consuming action, a priority 0 context loses its SpaceBar mapping, while a second
		// SpaceBar mapping in the priority 1 context stays.
		TSet<FKey> ConsumedHere;
		for (const FEnhancedActionKeyMapping& M : Applied.Context->GetMappings())
		{
			if (!M.Action || !M.Key.IsValid() || Consumed.Contains(M.Key)) continue;
			Mappings.Add(FActiveMapping{M.Key, const_cast<UInputAction*>(M.Action.Get())});
			if (M.Action->bConsumeInput) ConsumedHere.Add(M.Key);
		}
		for (const FKey& Key : ConsumedHere) Consumed.Add(Key);
	}
	// Actions no longer mapped are forgotten; the others keep their state.
	TArray<FActionState> States;
	for (const FActiveMapping& M : Mappings)
	{
		// An action mapped to several keys gets a single state, so it starts and completes once
		// however many of its keys are held.
		if (States.ContainsByPredicate([&M](const FActionState& S) { return S.Action == M.Action; })) continue;
		const FActionState* Old = ActionStates.FindByPredicate([&M](const FActionState& S) { return S.Action == M.Action; });
		// Carrying the flag over keeps an action that is already held from sending Started again
		// after a rebuild.
		States.Add(FActionState{M.Action, Old && Old->bActive});
	}
	ActionStates = std::move(States);
}

TArray<FKey> UEnhancedInputLocalPlayerSubsystem::QueryKeysMappedToAction(const UInputAction* Action) const
{
	TArray<FKey> Keys;
	for (const FActiveMapping& M : Mappings)
		if (Action && M.Action == Action && !Keys.Contains(M.Key)) Keys.Add(M.Key);
	return Keys;
}

void UEnhancedInputLocalPlayerSubsystem::ProcessInput()
{
	// The rebuild comes first because it replaces ActionStates, which the loop below walks.
	if (bRebuildPending) RebuildControlMappings();
	const FInputKeyState& Keys = FInputKeyState::Get();
	// Array gives a separate list to walk, so keys can be removed from the set inside the loop.
	for (const FKey& Key : IgnoredKeys.Array())
		if (!Keys.IsKeyDown(Key)) IgnoredKeys.Remove(Key);

	struct FEvent
	{
		const UInputAction* Action;
		ETriggerEvent TriggerEvent;
	};
	// Events are gathered before any handler runs, since a handler may change contexts and force a
	// rebuild that replaces the states and mappings being walked.
	TArray<FEvent> Events;
	for (FActionState& State : ActionStates)
	{
		bool bActive = false;
		for (const FActiveMapping& M : Mappings)
			if (M.Action == State.Action && Keys.IsKeyDown(M.Key) && !IgnoredKeys.Contains(M.Key)) bActive = true;
		// A key held for two frames and then released gives Started and Triggered, then Triggered,
		// then Completed. With two keys on one action, Completed waits until neither counts as
		// held. A key that becomes ignored counts as released here.
		if (bActive && !State.bActive) Events.Add({State.Action, ETriggerEvent::Started});
		if (bActive) Events.Add({State.Action, ETriggerEvent::Triggered});
		if (!bActive && State.bActive) Events.Add({State.Action, ETriggerEvent::Completed});
		State.bActive = bActive;
	}
	if (Events.IsEmpty()) return;

	ULocalPlayer* Player = GetLocalPlayer();
	APlayerController* Controller = Player ? Player->PlayerController.Get() : nullptr;
	for (const FEvent& E : Events)
	{
		FEngineTrace::Event("InputAction", {{"action", *E.Action->GetName()}, {"trigger", TriggerEventName(E.TriggerEvent)}});
		// Checked for every event, as an earlier handler may have destroyed the controller. The
		// trace event is written even without one.
		if (IsValid(Controller)) Dispatch(Controller, E.Action, E.TriggerEvent);
	}
}

void UEnhancedInputLocalPlayerSubsystem::Dispatch(APlayerController* Controller, const UInputAction* Action, ETriggerEvent TriggerEvent) const
{
	// Top of the stack first; a handler may push or pop components.
	const TArray<TWeakObjectPtr<UInputComponent>> Stack = Controller->GetInputStack();
	for (int32 Index = Stack.Num() - 1; Index >= 0; --Index)
	{
		// The weak pointer is resolved at its turn, so a component destroyed by a handler higher
		// up is skipped.
		UInputComponent* Component = Stack[Index].Get();
		if (!IsValid(Component)) continue;
		if (const UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(Component)) Enhanced->DispatchAction(Action, TriggerEvent);
		// A blocking component still gets the event itself but hides it from those below. This
		// also holds for components that are not enhanced ones and so receive nothing here.
		if (Component->bBlockInput) break;
	}
}

void UEnhancedInputLocalPlayerSubsystem::Deinitialize()
{
	AppliedContexts.Empty();
	Mappings.Empty();
	ActionStates.Empty();
	IgnoredKeys.Reset();
	UserSettingsContexts.Empty();
	Super::Deinitialize();
}

// These lists hold plain pointers, so without these reports the collector would not see the
// contexts and actions they use.
void UEnhancedInputLocalPlayerSubsystem::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	for (FAppliedContext& C : AppliedContexts) Collector.AddReferencedObject(C.Context);
	for (FActiveMapping& M : Mappings) Collector.AddReferencedObject(M.Action);
	for (FActionState& S : ActionStates) Collector.AddReferencedObject(S.Action);
	Collector.AddReferencedObjects(UserSettingsContexts);
}
