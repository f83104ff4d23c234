/*
 * Registers the input action, key mapping and mapping context types with the reflection system and
 * lets code add mappings to a context.
 */
#include "InputMappingContext.h"

IMPLEMENT_UENUM(EInputActionValueType, "/Script/EnhancedInput", "Boolean", "Axis1D", "Axis2D", "Axis3D")

IMPLEMENT_UCLASS(UInputAction, "/Script/EnhancedInput", CLASS_None, nullptr)
{
	BF_PROPERTY(bConsumeInput, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(ValueType, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_USTRUCT(FEnhancedActionKeyMapping, "/Script/EnhancedInput")
{
	BF_PROPERTY(Action, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Key, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_UCLASS(UInputMappingContext, "/Script/EnhancedInput", CLASS_None, nullptr)
{
	BF_PROPERTY(Mappings, CPF_Edit);
}

// Appends without looking for duplicates, so an action can have several keys. The returned
// reference points into the array and may dangle after the next MapKey. A context already applied
// needs a rebuild to show the new mapping.
FEnhancedActionKeyMapping& UInputMappingContext::MapKey(const UInputAction* Action, FKey Key)
{
	FEnhancedActionKeyMapping& M = Mappings.AddDefaulted_GetRef();
	M.Action = Action;
	M.Key = Key;
	return M;
}
