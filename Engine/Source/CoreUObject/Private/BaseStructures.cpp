/*
 * Describes the basic math, colour and identifier structs to the reflection system, so that code
 * can reach their members by name. Each block gives the C++ type, its script package and its
 * reflected name, and its body lists the members one by one.
 */
#include "UObject/BaseStructures.h"
#include "UObject/Reflection.h"

// Gives the listed members the same two flags, editable and Blueprint visible. A member added to
// one of these structs needs a line in its block to be reflected with them.
#define BF_MEMBER(T, M) BF_BASE_PROPERTY(T, M, CPF_Edit | CPF_BlueprintVisible)

IMPLEMENT_BASE_STRUCTURE(FVector, "/Script/CoreUObject", "Vector") { BF_MEMBER(FVector, X); BF_MEMBER(FVector, Y); BF_MEMBER(FVector, Z); }
IMPLEMENT_BASE_STRUCTURE(FVector2D, "/Script/CoreUObject", "Vector2D") { BF_MEMBER(FVector2D, X); BF_MEMBER(FVector2D, Y); }
IMPLEMENT_BASE_STRUCTURE(FVector4, "/Script/CoreUObject", "Vector4")
{
	BF_MEMBER(FVector4, X); BF_MEMBER(FVector4, Y); BF_MEMBER(FVector4, Z); BF_MEMBER(FVector4, W);
}
IMPLEMENT_BASE_STRUCTURE(FQuat, "/Script/CoreUObject", "Quat")
{
	BF_MEMBER(FQuat, X); BF_MEMBER(FQuat, Y); BF_MEMBER(FQuat, Z); BF_MEMBER(FQuat, W);
}
IMPLEMENT_BASE_STRUCTURE(FRotator, "/Script/CoreUObject", "Rotator")
{
	BF_MEMBER(FRotator, Pitch); BF_MEMBER(FRotator, Yaw); BF_MEMBER(FRotator, Roll);
}
IMPLEMENT_BASE_STRUCTURE(FLinearColor, "/Script/CoreUObject", "LinearColor")
{
	BF_MEMBER(FLinearColor, R); BF_MEMBER(FLinearColor, G); BF_MEMBER(FLinearColor, B); BF_MEMBER(FLinearColor, A);
}
IMPLEMENT_BASE_STRUCTURE(FColor, "/Script/CoreUObject", "Color")
{
	BF_MEMBER(FColor, R); BF_MEMBER(FColor, G); BF_MEMBER(FColor, B); BF_MEMBER(FColor, A);
}
IMPLEMENT_BASE_STRUCTURE(FIntPoint, "/Script/CoreUObject", "IntPoint") { BF_MEMBER(FIntPoint, X); BF_MEMBER(FIntPoint, Y); }
IMPLEMENT_BASE_STRUCTURE(FGuid, "/Script/CoreUObject", "Guid")
{
	BF_MEMBER(FGuid, A); BF_MEMBER(FGuid, B); BF_MEMBER(FGuid, C); BF_MEMBER(FGuid, D);
}
