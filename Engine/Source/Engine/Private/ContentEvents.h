#pragma once
#include "UObject/Class.h"
#include "UObject/Property.h"

// Raises a content event (a function with a content body) of the object's
// class, with at most one parameter; classes without a body do nothing.
template <typename TParm>
void RaiseContentEvent(UObject* Object, FName EventName, const TParm* Value)
{
	UFunction* Function = Object->FindFunction(EventName);
	if (!Function || !Function->ScriptBody) return;
	void* Parms = Function->AllocateParms();
	if (Value && Function->NumParms() > 0) *Function->GetOwnProperties()[0]->ContainerPtrToValuePtr<TParm>(Parms) = *Value;
	Object->ProcessEvent(Function, Parms);
	Function->DestroyParms(Parms);
}
