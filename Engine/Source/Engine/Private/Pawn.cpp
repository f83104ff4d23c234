/*
 * Registers APawn with the reflection system, without properties or functions of its own.
 */
#include "GameFramework/Pawn.h"

IMPLEMENT_UCLASS(APawn, "/Script/Engine", CLASS_None, nullptr) {}
