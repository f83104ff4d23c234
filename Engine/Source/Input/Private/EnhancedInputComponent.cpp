/*
 * Keeps the action bindings of an input component and runs the ones that match an action and
 * trigger event. A binding reaches its object through a native call or through a reflected
 * function looked up by name; both kinds share one list and one handle counter. Control comes in
 * through DispatchAction, which asks each binding whether it matches and then executes it.
 */
#include "EnhancedInputComponent.h"
#include "InputAction.h"

DEFINE_LOG_CATEGORY_STATIC(LogEnhancedInput, Log, All);

IMPLEMENT_UENUM(ETriggerEvent, "/Script/EnhancedInput", "None", "Triggered", "Started", "Ongoing", "Canceled", "Completed")

IMPLEMENT_UCLASS(UEnhancedInputComponent, "/Script/EnhancedInput", CLASS_None, nullptr) {}

FEnhancedInputActionEventBinding::FEnhancedInputActionEventBinding(const UInputAction* InAction, ETriggerEvent InTriggerEvent, UObject* InObject,
                                                                   FNativeCall InCall, FName InFunctionName, uint32 InHandle)
	: Action(InAction), TriggerEvent(InTriggerEvent), Object(InObject), NativeCall(std::move(InCall)), FunctionName(InFunctionName),
	  Handle(InHandle)
{
}

bool FEnhancedInputActionEventBinding::Matches(const UInputAction* InAction, ETriggerEvent InTriggerEvent) const
{
	// The null test is needed because an expired weak action also reads as null and would
	// otherwise match a null query.
	return InAction && TriggerEvent == InTriggerEvent && Action.Get() == InAction;
}

bool FEnhancedInputActionEventBinding::Execute() const
{
	UObject* Target = Object.Get();
	if (!IsValid(Target)) return false;
	// A binding made by function name holds an empty call here and goes on to the lookup below.
	if (NativeCall)
	{
		NativeCall(Target);
		return true;
	}
	UFunction* Function = Target->FindFunction(FunctionName);
	if (!Function)
	{
		UE_LOG(LogEnhancedInput, Warning, "%s has no function %s to bind an action to", *Target->GetName(), *FunctionName.ToString());
		return false;
	}
	void* Parms = Function->AllocateParms();
	Target->ProcessEvent(Function, Parms);
	Function->DestroyParms(Parms);
	return true;
}

FEnhancedInputActionEventBinding& UEnhancedInputComponent::BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UObject* Object,
                                                                      FName FunctionName)
{
	return AddBinding(Action, TriggerEvent, Object, nullptr, FunctionName);
}

FEnhancedInputActionEventBinding& UEnhancedInputComponent::AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent, UObject* Object,
                                                                      FEnhancedInputActionEventBinding::FNativeCall Call, FName FunctionName)
{
	if (!Action) UE_LOG(LogEnhancedInput, Warning, "%s: a binding without an action never fires", *GetName());
	// Handles count up from 1. Each binding is its own heap object, so the returned reference
	// survives growth of the array but not removal of the binding.
	Bindings.Add(MakeShared<FEnhancedInputActionEventBinding>(Action, TriggerEvent, Object, std::move(Call), FunctionName, NextHandle++));
	return *Bindings.Last();
}

bool UEnhancedInputComponent::RemoveBindingByHandle(uint32 Handle)
{
	const int32 Before = Bindings.Num();
	Bindings.RemoveAll([Handle](const TSharedPtr<FEnhancedInputActionEventBinding>& B) { return B->GetHandle() == Handle; });
	return Bindings.Num() != Before;
}

// Because a copy is walked, a binding removed by an earlier handler still runs this time and one
// added waits for the next dispatch. Bindings whose object or function is gone are not counted.
int32 UEnhancedInputComponent::DispatchAction(const UInputAction* Action, ETriggerEvent TriggerEvent) const
{
	// A binding may add or remove bindings while it runs.
	const TArray<TSharedPtr<FEnhancedInputActionEventBinding>> Current = Bindings;
	int32 Ran = 0;
	for (const TSharedPtr<FEnhancedInputActionEventBinding>& Binding : Current)
		if (Binding->Matches(Action, TriggerEvent) && Binding->Execute()) ++Ran;
	return Ran;
}
