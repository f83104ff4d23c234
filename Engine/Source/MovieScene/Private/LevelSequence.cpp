/*
 * Registers the level sequence asset and its parts with the reflection system: bindings, keys,
 * tracks, camera cuts and events. A sequence holds flat arrays, and its tracks, cuts and events
 * refer to bindings by name rather than by pointer. The one piece of logic here looks up such a
 * name.
 */
#include "LevelSequence.h"

// Registered through the base-structure macro and under the core package, unlike the sequence
// structures below.
IMPLEMENT_BASE_STRUCTURE(FFrameRate, "/Script/CoreUObject", "FrameRate")
{
	BF_BASE_PROPERTY(FFrameRate, Numerator, CPF_Edit | CPF_BlueprintVisible);
	BF_BASE_PROPERTY(FFrameRate, Denominator, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_USTRUCT(FLevelSequenceBinding, "/Script/LevelSequence")
{
	BF_PROPERTY(Name, CPF_Edit);
	BF_PROPERTY(Actor, CPF_Edit);
}

IMPLEMENT_USTRUCT(FMovieSceneFloatKey, "/Script/MovieScene") { BF_PROPERTY(Frame, CPF_Edit); BF_PROPERTY(Value, CPF_Edit); }
IMPLEMENT_USTRUCT(FMovieSceneVectorKey, "/Script/MovieScene") { BF_PROPERTY(Frame, CPF_Edit); BF_PROPERTY(Value, CPF_Edit); }
IMPLEMENT_USTRUCT(FMovieSceneColorKey, "/Script/MovieScene") { BF_PROPERTY(Frame, CPF_Edit); BF_PROPERTY(Value, CPF_Edit); }

IMPLEMENT_USTRUCT(FMovieSceneTransformKey, "/Script/MovieScene")
{
	BF_PROPERTY(Frame, CPF_Edit);
	BF_PROPERTY(Location, CPF_Edit);
	BF_PROPERTY(Rotation, CPF_Edit);
	BF_PROPERTY(Scale, CPF_Edit);
}

// The three property track types differ only in their key type, so they share this list. A type
// using it must have members with exactly these names. The last entry has no semicolon because the
// caller supplies it.
#define BF_PROPERTY_TRACK_MEMBERS() \
	BF_PROPERTY(Binding, CPF_Edit); \
	BF_PROPERTY(PropertyPath, CPF_Edit); \
	BF_PROPERTY(Keys, CPF_Edit)
IMPLEMENT_USTRUCT(FMovieSceneFloatTrack, "/Script/MovieScene") { BF_PROPERTY_TRACK_MEMBERS(); }
IMPLEMENT_USTRUCT(FMovieSceneVectorTrack, "/Script/MovieScene") { BF_PROPERTY_TRACK_MEMBERS(); }
IMPLEMENT_USTRUCT(FMovieSceneColorTrack, "/Script/MovieScene") { BF_PROPERTY_TRACK_MEMBERS(); }
#undef BF_PROPERTY_TRACK_MEMBERS

// No PropertyPath here: a transform track drives the bound actor itself.
IMPLEMENT_USTRUCT(FMovieSceneTransformTrack, "/Script/MovieScene")
{
	BF_PROPERTY(Binding, CPF_Edit);
	BF_PROPERTY(Keys, CPF_Edit);
}

IMPLEMENT_USTRUCT(FMovieSceneCameraCutSection, "/Script/MovieScene")
{
	BF_PROPERTY(Start, CPF_Edit);
	BF_PROPERTY(End, CPF_Edit);
	BF_PROPERTY(Camera, CPF_Edit);
}

IMPLEMENT_USTRUCT(FMovieSceneEventKey, "/Script/MovieScene")
{
	BF_PROPERTY(Frame, CPF_Edit);
	BF_PROPERTY(Event, CPF_Edit);
	BF_PROPERTY(Binding, CPF_Edit);
}

IMPLEMENT_UCLASS(ULevelSequence, "/Script/LevelSequence", CLASS_None, nullptr)
{
	BF_PROPERTY(DisplayRate, CPF_Edit);
	BF_PROPERTY(PlaybackStart, CPF_Edit);
	BF_PROPERTY(PlaybackEnd, CPF_Edit);
	BF_PROPERTY(Bindings, CPF_Edit);
	BF_PROPERTY(TransformTracks, CPF_Edit);
	BF_PROPERTY(FloatTracks, CPF_Edit);
	BF_PROPERTY(VectorTracks, CPF_Edit);
	BF_PROPERTY(ColorTracks, CPF_Edit);
	BF_PROPERTY(CameraCuts, CPF_Edit);
	BF_PROPERTY(Events, CPF_Edit);
}

// Linear search in which the first match wins if names repeat. The result points into Bindings, so
// it must not be kept across changes to that array; an unknown name gives null.
const FLevelSequenceBinding* ULevelSequence::FindBinding(FName BindingName) const
{
	for (const FLevelSequenceBinding& B : Bindings)
		if (B.Name == BindingName) return &B;
	return nullptr;
}
