#pragma once
#include "UObject/Reflection.h"

// A name the tracks use for an actor of the level the sequence plays in.
USTRUCT()
struct FLevelSequenceBinding
{
	DECLARE_USTRUCT_ROOT(FLevelSequenceBinding)

	FName Name;
	// The actor's object name; none means the same as Name.
	FName Actor;

	FName GetActorName() const { return Actor.IsNone() ? Name : Actor; }
};
