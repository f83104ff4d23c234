#pragma once
#include "MovieSceneSequencePlayer.h"

UCLASS()
class ULevelSequencePlayer : public UMovieSceneSequencePlayer
{
	DECLARE_UCLASS(ULevelSequencePlayer, UMovieSceneSequencePlayer)
};
