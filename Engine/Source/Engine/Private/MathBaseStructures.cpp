#include "UObject/MathBaseStructures.h"

IMPLEMENT_BASE_STRUCTURE(FVector, "/Script/CoreUObject", "Vector")
{
	BF_BASE_PROPERTY(FVector, X, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FVector, Y, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FVector, Z, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_BASE_STRUCTURE(FVector2D, "/Script/CoreUObject", "Vector2D")
{
	BF_BASE_PROPERTY(FVector2D, X, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FVector2D, Y, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_BASE_STRUCTURE(FRotator, "/Script/CoreUObject", "Rotator")
{
	BF_BASE_PROPERTY(FRotator, Pitch, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FRotator, Yaw, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FRotator, Roll, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_BASE_STRUCTURE(FColor, "/Script/CoreUObject", "Color")
{
	BF_BASE_PROPERTY(FColor, B, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FColor, G, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FColor, R, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FColor, A, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_BASE_STRUCTURE(FLinearColor, "/Script/CoreUObject", "LinearColor")
{
	BF_BASE_PROPERTY(FLinearColor, R, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FLinearColor, G, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FLinearColor, B, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FLinearColor, A, CPF_Edit | CPF_BlueprintVisible);
}
