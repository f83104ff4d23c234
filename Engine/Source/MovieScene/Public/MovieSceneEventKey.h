#pragma once
#include "UObject/Reflection.h"

// Raises the content event Event (no parameters) on the bound actor, or on
// the player's actor without a binding, when playback passes Frame.
USTRUCT()
struct FMovieSceneEventKey
{
	DECLARE_USTRUCT_ROOT(FMovieSceneEventKey)

	int32 Frame = 0;
	FName Event;
	FName Binding;
};
