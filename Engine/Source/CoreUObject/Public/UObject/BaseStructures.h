#pragma once
#include "CoreMinimal.h"
#include "Misc/Guid.h"

template <typename T> struct TBaseStructure;
class UScriptStruct;

// Reflection of the engine's value types, so that they can be properties,
// parameters and text ("(X=1,Y=2,Z=3)").
#define BF_DECLARE_BASE_STRUCTURE(T) template <> struct TBaseStructure<T> { static UScriptStruct* Get(); };
BF_DECLARE_BASE_STRUCTURE(FVector)
BF_DECLARE_BASE_STRUCTURE(FVector2D)
BF_DECLARE_BASE_STRUCTURE(FVector4)
BF_DECLARE_BASE_STRUCTURE(FQuat)
BF_DECLARE_BASE_STRUCTURE(FRotator)
BF_DECLARE_BASE_STRUCTURE(FLinearColor)
BF_DECLARE_BASE_STRUCTURE(FColor)
BF_DECLARE_BASE_STRUCTURE(FIntPoint)
BF_DECLARE_BASE_STRUCTURE(FGuid)
#undef BF_DECLARE_BASE_STRUCTURE
