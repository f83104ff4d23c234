#pragma once
#include "CoreMinimal.h"
#include "InputAction.h"
#include "InputTriggers.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include <functional>


// One action bound to a function of an object for one trigger event. The
// object is held weakly: once it is gone the binding does nothing.
class FEnhancedInputActionEventBinding
{
public:
	using FNativeCall = std::function<void(UObject*)>;

	FEnhancedInputActionEventBinding(const UInputAction* InAction, ETriggerEvent InTriggerEvent, UObject* InObject, FNativeCall InCall,
	                                 FName InFunctionName, uint32 InHandle);

	const UInputAction* GetAction() const { return Action.Get(); }
	ETriggerEvent GetTriggerEvent() const { return TriggerEvent; }
	UObject* GetObject() const { return Object.Get(); }
	// The reflected function's name, or none for a native member function.
	FName GetFunctionName() const { return FunctionName; }
	uint32 GetHandle() const { return Handle; }
	bool Matches(const UInputAction* InAction, ETriggerEvent InTriggerEvent) const;
	// Calls the function; false when the object is gone or has no such function.
	bool Execute() const;

private:
	TWeakObjectPtr<const UInputAction> Action;
	ETriggerEvent TriggerEvent;
	TWeakObjectPtr<UObject> Object;
	FNativeCall NativeCall;
	FName FunctionName;
	uint32 Handle;
};
