#pragma once
#include "MovieSceneSequencePlayer.h"

class ALevelSequenceActor;

// The player of a level sequence, held by a level-sequence actor in a world.
UCLASS()
class ULevelSequencePlayer : public UMovieSceneSequencePlayer
{
	DECLARE_UCLASS(ULevelSequencePlayer, UMovieSceneSequencePlayer)
public:
	ULevelSequencePlayer() = default;

	// Spawns a level-sequence actor in the world of WorldContextObject with the
	// sequence and settings, and returns its player (none without a sequence
	// or a world). The actor comes back through OutActor.
	static ULevelSequencePlayer* CreateLevelSequencePlayer(UObject* WorldContextObject, ULevelSequence* LevelSequence,
	                                                      FMovieSceneSequencePlaybackSettings Settings, ALevelSequenceActor*& OutActor);

	// Takes the sequence and settings, in the world its actor plays in.
	void Initialize(ULevelSequence* InSequence, ALevelSequenceActor* InActor, const FMovieSceneSequencePlaybackSettings& InSettings);

	ALevelSequenceActor* GetSequenceActor() const;

protected:
	UObject* GetEventContext() const override;
	float GetTickIntervalSeconds() const override;
};
