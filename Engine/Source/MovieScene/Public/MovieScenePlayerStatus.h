/*
 * The playback states a sequence player moves between, exposed to reflection.
 */
#pragma once
#include "UObject/Reflection.h"

UENUM()
enum class EMovieScenePlayerStatus : uint8
{
	Stopped,
	Playing,
	Paused,
};
DECLARE_UENUM(EMovieScenePlayerStatus)
