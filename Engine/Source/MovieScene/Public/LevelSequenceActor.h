#pragma once
#include "GameFramework/Actor.h"
#include "MovieSceneSequencePlaybackSettings.h"

class ULevelSequence;
class ULevelSequencePlayer;

// An actor holding a level-sequence player; placed in a level it plays its
// sequence at begin-play when the settings say bAutoPlay.
UCLASS()
class ALevelSequenceActor : public AActor
{
	DECLARE_UCLASS(ALevelSequenceActor, AActor)
public:
	ALevelSequenceActor();

	FMovieSceneSequencePlaybackSettings PlaybackSettings;
	TObjectPtr<ULevelSequencePlayer> SequencePlayer;
	TObjectPtr<ULevelSequence> LevelSequenceAsset;

	ULevelSequencePlayer* GetSequencePlayer() const { return SequencePlayer.Get(); }
	ULevelSequence* GetSequence() const { return LevelSequenceAsset.Get(); }
	// Takes a sequence and re-initialises the player with it and the settings.
	void SetSequence(ULevelSequence* InSequence);
	void InitializePlayer();

protected:
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type EndPlayReason) override;
};
