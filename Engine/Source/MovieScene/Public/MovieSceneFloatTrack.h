#pragma once
#include "MovieSceneFloatKey.h"

// Keys a reflected float (or double) property of a bound actor, or of one of its
// components or sub-objects by path ("LightComponent.Intensity").
USTRUCT()
struct FMovieSceneFloatTrack
{
	DECLARE_USTRUCT_ROOT(FMovieSceneFloatTrack)

	FName Binding;
	FString PropertyPath;
	TArray<FMovieSceneFloatKey> Keys;
};
