#pragma once
#include "UObject/Reflection.h"
#include "Math/MathCore.h"

// Reflection of the engine's value types, so that objects can expose them as
// properties and content can set them as text ("(X=1,Y=2,Z=3)").
DECLARE_BASE_STRUCTURE(FVector)
DECLARE_BASE_STRUCTURE(FVector2D)
DECLARE_BASE_STRUCTURE(FRotator)
DECLARE_BASE_STRUCTURE(FColor)
DECLARE_BASE_STRUCTURE(FLinearColor)
