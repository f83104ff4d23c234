/*
 * Registers the sequence classes with the reflection system, with no properties or functions
 * listed.
 */
#include "LevelSequence.h"
#include "LevelSequencePlayer.h"

IMPLEMENT_UCLASS(UMovieSceneSequencePlayer, "/Script/MovieScene", CLASS_None, nullptr) {}
IMPLEMENT_UCLASS(ULevelSequencePlayer, "/Script/LevelSequence", CLASS_None, nullptr) {}
IMPLEMENT_UCLASS(ULevelSequence, "/Script/LevelSequence", CLASS_None, nullptr) {}
