#pragma once
#include "UObject/Reflection.h"

USTRUCT()
struct FMovieSceneTransformKey
{
	DECLARE_USTRUCT_ROOT(FMovieSceneTransformKey)

	int32 Frame = 0;
	FVector Location = FVector(0.0, 0.0, 0.0);
	// Degrees; each component is interpolated on its own.
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	FVector Scale = FVector(1.0, 1.0, 1.0);
};
