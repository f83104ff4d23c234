#pragma once
#include "UObject/Reflection.h"

// What becomes of the animated values when a sequence finishes or stops.
UENUM()
enum class EMovieSceneCompletionModeOverride : uint8
{
	// The sequence's own choice: level sequences put the values back.
	None,
	ForceKeepState,
	ForceRestoreState,
};
DECLARE_UENUM(EMovieSceneCompletionModeOverride)
