#pragma once
#include "Components/InputComponent.h"
#include "EnhancedInputActionEventBinding.h"


// An input component that binds actions to functions by trigger event. The
// player's enhanced-input subsystem hands it the actions of each frame while
// it is on its player controller's input stack (AActor::EnableInput).
UCLASS()
class UEnhancedInputComponent : public UInputComponent
{
	DECLARE_UCLASS(UEnhancedInputComponent, UInputComponent)
public:
	UEnhancedInputComponent() = default;

	template <class UserClass>
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object,
	                                             void (UserClass::*Func)())
	{
		return AddBinding(Action, TriggerEvent, Object, [Func](UObject* O) { (static_cast<UserClass*>(O)->*Func)(); }, NAME_None);
	}
	// A reflected function of Object by name; its parameters, if any, are passed zeroed.
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UObject* Object, FName FunctionName);

	bool RemoveBindingByHandle(uint32 Handle);
	void ClearActionEventBindings() { Bindings.Empty(); }
	const TArray<TSharedPtr<FEnhancedInputActionEventBinding>>& GetActionEventBindings() const { return Bindings; }

	// Runs every binding of Action for TriggerEvent, in binding order; returns how many ran.
	int32 DispatchAction(const UInputAction* Action, ETriggerEvent TriggerEvent) const;

private:
	FEnhancedInputActionEventBinding& AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent, UObject* Object,
	                                             FEnhancedInputActionEventBinding::FNativeCall Call, FName FunctionName);
	TArray<TSharedPtr<FEnhancedInputActionEventBinding>> Bindings;
	uint32 NextHandle = 1;
};
