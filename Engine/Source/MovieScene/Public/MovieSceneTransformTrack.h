#pragma once
#include "MovieSceneTransformKey.h"

// Keys the location, rotation and scale of a bound actor.
USTRUCT()
struct FMovieSceneTransformTrack
{
	DECLARE_USTRUCT_ROOT(FMovieSceneTransformTrack)

	FName Binding;
	TArray<FMovieSceneTransformKey> Keys;
};
