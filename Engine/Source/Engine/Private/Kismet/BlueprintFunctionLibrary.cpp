#include "Kismet/BlueprintFunctionLibrary.h"

IMPLEMENT_UCLASS(UBlueprintFunctionLibrary, "/Script/Engine", CLASS_Abstract, nullptr)
{
}
