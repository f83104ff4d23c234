#pragma once
#include "UObject/Reflection.h"

// A level sequence asset.
UCLASS()
class ULevelSequence : public UObject
{
	DECLARE_UCLASS(ULevelSequence, UObject)
};
