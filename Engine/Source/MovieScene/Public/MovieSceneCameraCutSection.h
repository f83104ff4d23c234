#pragma once
#include "UObject/Reflection.h"

// From frame Start up to (not including) End the view is the camera of the
// bound actor.
USTRUCT()
struct FMovieSceneCameraCutSection
{
	DECLARE_USTRUCT_ROOT(FMovieSceneCameraCutSection)

	int32 Start = 0;
	int32 End = 0;
	FName Camera;
};
