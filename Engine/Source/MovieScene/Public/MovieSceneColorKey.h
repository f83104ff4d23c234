#pragma once
#include "UObject/Reflection.h"

USTRUCT()
struct FMovieSceneColorKey
{
	DECLARE_USTRUCT_ROOT(FMovieSceneColorKey)

	// Display frame of the key.
	int32 Frame = 0;
	FLinearColor Value = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
};
