#pragma once
#include "InputAction.h"
#include "InputCoreTypes.h"

// One key bound to one action.
USTRUCT(BlueprintType)
struct FEnhancedActionKeyMapping
{
	DECLARE_USTRUCT_ROOT(FEnhancedActionKeyMapping)
	TObjectPtr<const UInputAction> Action;
	FKey Key;
};

// An input mapping context asset: keys mapped to actions.
UCLASS(BlueprintType)
class UInputMappingContext : public UObject
{
	DECLARE_UCLASS(UInputMappingContext, UObject)
public:
	TArray<FEnhancedActionKeyMapping> Mappings;
	const TArray<FEnhancedActionKeyMapping>& GetMappings() const { return Mappings; }
	FEnhancedActionKeyMapping& MapKey(const UInputAction* Action, FKey Key);
};
