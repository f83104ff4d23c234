#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// The base of classes that offer static functions to scripts. Never instanced.
UCLASS(Abstract)
class ENGINE_API UBlueprintFunctionLibrary : public UObject
{
	DECLARE_UCLASS(UBlueprintFunctionLibrary, UObject)
};
