#include "UObject/Object.h"
#include "UObject/Class.h"

// Configuration loading arrives with the config reader.
void UObject::LoadConfig(UClass*) {}
