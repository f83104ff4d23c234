#pragma once
#include "Components/ActorComponent.h"

// An actor's input bindings; the input module's components derive from it.
// A player controller consults the components on its input stack, top first.
UCLASS()
class ENGINE_API UInputComponent : public UActorComponent
{
	DECLARE_UCLASS(UInputComponent, UActorComponent)
public:
	UInputComponent();
	// Higher priorities are consulted first.
	int32 Priority = 0;
	// Stops lower components on the stack from seeing the input.
	bool bBlockInput = false;
};
