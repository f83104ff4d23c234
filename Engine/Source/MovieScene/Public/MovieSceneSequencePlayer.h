#pragma once
#include "UObject/Reflection.h"

// Plays a sequence; the level-sequence player derives from it.
UCLASS()
class UMovieSceneSequencePlayer : public UObject
{
	DECLARE_UCLASS(UMovieSceneSequencePlayer, UObject)
};
