#include "Components/InputComponent.h"

IMPLEMENT_UCLASS(UInputComponent, "/Script/Engine", CLASS_Transient, nullptr)
{
	BF_PROPERTY(Priority, CPF_None);
	BF_PROPERTY(bBlockInput, CPF_None);
}

UInputComponent::UInputComponent() { bAutoActivate = true; }
