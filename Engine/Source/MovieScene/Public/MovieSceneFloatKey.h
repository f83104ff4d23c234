#pragma once
#include "UObject/Reflection.h"

USTRUCT()
struct FMovieSceneFloatKey
{
	DECLARE_USTRUCT_ROOT(FMovieSceneFloatKey)

	// Display frame of the key.
	int32 Frame = 0;
	float Value = 0.0f;
};
