#pragma once
#include "LevelSequenceBinding.h"
#include "MovieSceneCameraCutSection.h"
#include "MovieSceneColorTrack.h"
#include "MovieSceneEventKey.h"
#include "MovieSceneFloatTrack.h"
#include "MovieSceneFrameRate.h"
#include "MovieSceneTransformTrack.h"
#include "MovieSceneVectorTrack.h"

// A level sequence asset: a playback range in display frames, bindings to
// actors of the level by name, and the tracks that animate them.
UCLASS()
class ULevelSequence : public UObject
{
	DECLARE_UCLASS(ULevelSequence, UObject)
public:
	ULevelSequence() = default;

	FFrameRate DisplayRate = FFrameRate(30, 1);
	// The range [PlaybackStart, PlaybackEnd) in display frames.
	int32 PlaybackStart = 0;
	int32 PlaybackEnd = 150;

	TArray<FLevelSequenceBinding> Bindings;
	TArray<FMovieSceneTransformTrack> TransformTracks;
	TArray<FMovieSceneFloatTrack> FloatTracks;
	TArray<FMovieSceneVectorTrack> VectorTracks;
	TArray<FMovieSceneColorTrack> ColorTracks;
	TArray<FMovieSceneCameraCutSection> CameraCuts;
	TArray<FMovieSceneEventKey> Events;

	const FLevelSequenceBinding* FindBinding(FName BindingName) const;
	int32 GetLengthInFrames() const { return PlaybackEnd - PlaybackStart; }
};
