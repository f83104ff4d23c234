#pragma once
#include "UObject/Reflection.h"

USTRUCT()
struct FMovieSceneVectorKey
{
	DECLARE_USTRUCT_ROOT(FMovieSceneVectorKey)

	// Display frame of the key.
	int32 Frame = 0;
	FVector Value = FVector(0.0, 0.0, 0.0);
};
