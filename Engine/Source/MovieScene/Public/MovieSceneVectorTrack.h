#pragma once
#include "MovieSceneVectorKey.h"

// Keys a reflected FVector property of a bound actor, or of one of its
// components or sub-objects by path ("LightComponent.Intensity").
USTRUCT()
struct FMovieSceneVectorTrack
{
	DECLARE_USTRUCT_ROOT(FMovieSceneVectorTrack)

	FName Binding;
	FString PropertyPath;
	TArray<FMovieSceneVectorKey> Keys;
};
