#pragma once
#include "MovieSceneColorKey.h"

// Keys a reflected FLinearColor property of a bound actor, or of one of its
// components or sub-objects by path ("LightComponent.Intensity").
USTRUCT()
struct FMovieSceneColorTrack
{
	DECLARE_USTRUCT_ROOT(FMovieSceneColorTrack)

	FName Binding;
	FString PropertyPath;
	TArray<FMovieSceneColorKey> Keys;
};
