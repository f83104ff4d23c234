#pragma once
// The engine's value types are reflected by the object system itself.
#include "UObject/Reflection.h"
#include "UObject/BaseStructures.h"
#include "Math/MathCore.h"
