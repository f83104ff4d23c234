#pragma once
#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "InputTriggers.h"
#include "ModifyContextOptions.h"
#include "Subsystems/LocalPlayerSubsystem.h"

class APlayerController;
class UInputAction;
class UInputMappingContext;

// The local player's enhanced input: the mapping contexts applied to the
// player, by priority, and every frame the actions their keys give, handed
// to the components on the player controller's input stack, top first.
UCLASS()
class UEnhancedInputLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
	DECLARE_UCLASS(UEnhancedInputLocalPlayerSubsystem, ULocalPlayerSubsystem)
public:
	UEnhancedInputLocalPlayerSubsystem() = default;

	// A context already applied takes the new priority. Higher priorities win a
	// key that a consuming action maps in more than one context.
	void AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority,
	                       const FModifyContextOptions& Options = FModifyContextOptions());
	void RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options = FModifyContextOptions());
	void ClearAllMappings();
	bool HasMappingContext(const UInputMappingContext* MappingContext) const;
	bool HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const;
	// Applies the contexts to the key mappings now or at the start of the next input frame.
	void RequestRebuildControlMappings(const FModifyContextOptions& Options = FModifyContextOptions());
	// The keys of the mappings in effect that give Action.
	TArray<FKey> QueryKeysMappedToAction(const UInputAction* Action) const;
	// Held down when a context changed; does nothing until released.
	bool IsKeyIgnoredUntilRelease(const FKey& Key) const { return IgnoredKeys.Contains(Key); }
	// The contexts registered with the player's input settings (bNotifyUserSettings).
	const TArray<UInputMappingContext*>& GetUserSettingsContexts() const { return UserSettingsContexts; }

	// Once per frame, after the key state's frame has begun: works out every
	// mapped action's events and hands them to the input stack.
	void ProcessInput();

	void Deinitialize() override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;

private:
	// Held as the collector needs them; reported in AddReferencedObjects.
	struct FAppliedContext
	{
		UInputMappingContext* Context = nullptr;
		int32 Priority = 0;
	};
	struct FActiveMapping
	{
		FKey Key;
		UInputAction* Action = nullptr;
	};
	struct FActionState
	{
		UInputAction* Action = nullptr;
		bool bActive = false;
	};

	void ContextsChanged(const FModifyContextOptions& Options);
	void RebuildControlMappings();
	void Dispatch(APlayerController* Controller, const UInputAction* Action, ETriggerEvent TriggerEvent) const;

	TArray<FAppliedContext> AppliedContexts;
	TArray<FActiveMapping> Mappings;
	TArray<FActionState> ActionStates;
	TSet<FKey> IgnoredKeys;
	TArray<UInputMappingContext*> UserSettingsContexts;
	bool bRebuildPending = false;
};
