#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// How adding or removing a mapping context takes effect.
USTRUCT(BlueprintType)
struct FModifyContextOptions
{
	DECLARE_USTRUCT_ROOT(FModifyContextOptions)
	// Keys that are down when the context changes do nothing until they have been released.
	bool bIgnoreAllPressedKeysUntilRelease = true;
	// Rebuild the key mappings now rather than at the start of the next input frame.
	bool bForceImmediately = false;
	// Register the added context with the player's input settings.
	bool bNotifyUserSettings = false;
};
