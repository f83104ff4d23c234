#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

UENUM()
enum class EInputActionValueType : uint8
{
	Boolean,
	Axis1D,
	Axis2D,
	Axis3D,
};
DECLARE_UENUM(EInputActionValueType)

// An input action asset: what a key mapping triggers.
UCLASS(BlueprintType)
class UInputAction : public UObject
{
	DECLARE_UCLASS(UInputAction, UObject)
public:
	bool bConsumeInput = true;
	EInputActionValueType ValueType = EInputActionValueType::Boolean;
};
