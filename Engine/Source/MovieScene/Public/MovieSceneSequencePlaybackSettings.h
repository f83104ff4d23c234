#pragma once
#include "MovieSceneCompletionModeOverride.h"
#include "MovieSceneSequenceTickInterval.h"

// How a player plays its sequence.
USTRUCT()
struct FMovieSceneSequencePlaybackSettings
{
	DECLARE_USTRUCT_ROOT(FMovieSceneSequencePlaybackSettings)

	// A level-sequence actor starts playing at its begin-play.
	bool bAutoPlay = false;
	// Repeats after the first pass: 0 plays once, N plays N + 1 times, -1 without end.
	int32 LoopCount = 0;
	FMovieSceneSequenceTickInterval TickInterval;
	// Speed: 2 plays twice as fast. Reverse playback is not supported (negative counts as 0).
	float PlayRate = 1.0f;
	// Seconds after the start of the playback range where the first play begins.
	float StartTime = 0.0f;
	// The first play begins at a random time of the range instead.
	bool bRandomStartTime = false;
	// Kept for content; the layer has no pawn input, player pawn or HUD to act on.
	bool bDisableMovementInput = false;
	bool bDisableLookAtInput = false;
	bool bHidePlayer = false;
	bool bHideHud = false;
	// Camera cuts are not evaluated: no active camera, the view is left alone.
	bool bDisableCameraCuts = false;
	EMovieSceneCompletionModeOverride FinishCompletionStateOverride = EMovieSceneCompletionModeOverride::None;
	// At the end of the last pass the player stays on the last frame, paused, instead of finishing.
	bool bPauseAtEnd = false;
	// The owning actor's tick interval replaces TickInterval.TickIntervalSeconds.
	bool bInheritTickIntervalFromOwner = true;
	// Kept for content; every track here writes absolute values.
	bool bDynamicWeighting = false;
};
