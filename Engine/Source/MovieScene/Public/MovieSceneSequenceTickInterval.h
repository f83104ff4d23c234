#pragma once
#include "UObject/Reflection.h"

// How often a player evaluates.
USTRUCT()
struct FMovieSceneSequenceTickInterval
{
	DECLARE_USTRUCT_ROOT(FMovieSceneSequenceTickInterval)

	// Seconds between evaluations; 0 evaluates every frame.
	float TickIntervalSeconds = 0.0f;
	// Time budget of one evaluation; 0 is unlimited. Every evaluation here is whole.
	int32 EvaluationBudgetMicroseconds = 0;
	// Keep evaluating while the world is paused.
	bool bTickWhenPaused = false;
	// The interval may be rounded to whole frames of the world.
	bool bAllowRounding = true;
};
