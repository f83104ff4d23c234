#pragma once
#include "LevelSequence.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include <functional>

class AActor;
class UCameraComponent;
class UWorld;

DECLARE_LOG_CATEGORY_EXTERN(LogMovieScene, Log, All);

// A sequence made ready to play in one world: keys sorted, bindings resolved
// to actors, property paths resolved to values in memory, and the values
// from before the first write kept so that they can be put back.
class FLevelSequenceInstance
{
public:
	// Copies the tracks of Sequence, logging (and leaving out) what cannot play.
	explicit FLevelSequenceInstance(const ULevelSequence& Sequence);

	// Finds the bound actors in World and resolves every track against them;
	// a missing actor or a bad property is logged once and its track skipped.
	void Resolve(UWorld* World);
	// Writes every track's value at Frame (display frames).
	void Evaluate(double Frame);
	// Raises the events whose frames lie in (From, To], or [From, To] when
	// bFromInclusive, in frame order. Stops early when bKeepGoing turns false.
	void FireEvents(double From, double To, bool bFromInclusive, UObject* DefaultContext, const std::function<bool()>& KeepGoing);
	// Puts back every value written since the last restore.
	void RestorePreAnimatedState();

	UCameraComponent* GetActiveCamera() const { return ActiveCamera.Get(); }
	int32 NumResolvedTracks() const;

private:
	enum class EValueKind : uint8 { Float, Double, Vector, Color };

	struct FBoundProperty
	{
		TWeakObjectPtr<UObject> Owner;
		int32 Offset = 0;
		EValueKind Kind = EValueKind::Float;
		bool bCaptured = false;
		// The value before the first write: enough room for any kind.
		alignas(double) uint8 Saved[sizeof(FVector) > sizeof(FLinearColor) ? sizeof(FVector) : sizeof(FLinearColor)] = {};
		void* ValuePtr() const;
	};
	template <typename TTrack> struct TPropertyTrack
	{
		TTrack Data;
		FBoundProperty Target;
		bool bResolved = false;
	};
	struct FTransformTrack
	{
		FMovieSceneTransformTrack Data;
		TWeakObjectPtr<AActor> Actor;
		bool bResolved = false;
		bool bCaptured = false;
		FVector SavedLocation, SavedScale;
		FRotator SavedRotation;
	};
	struct FCameraCut
	{
		FMovieSceneCameraCutSection Data;
		TWeakObjectPtr<UCameraComponent> Camera;
	};

	AActor* FindBoundActor(FName Binding) const;
	bool ResolveProperty(FName Binding, const FString& Path, EValueKind Wanted, FBoundProperty& Out, const char* TrackKind, int32 Index);
	template <typename TTrack> void BuildPropertyTracks(const TArray<TTrack>& Source, TArray<TPropertyTrack<TTrack>>& Out, const char* TrackKind);
	template <typename TTrack> void ResolvePropertyTracks(TArray<TPropertyTrack<TTrack>>& Tracks, EValueKind Wanted, const char* TrackKind);
	bool KnowsBinding(FName Binding, const char* What, int32 Index) const;
	void WarnOnce(const FString& Key, const FString& Message);

	FString SequenceName;
	TArray<FLevelSequenceBinding> Bindings;
	TMap<FName, TWeakObjectPtr<AActor>> BoundActors;
	TArray<FTransformTrack> TransformTracks;
	TArray<TPropertyTrack<FMovieSceneFloatTrack>> FloatTracks;
	TArray<TPropertyTrack<FMovieSceneVectorTrack>> VectorTracks;
	TArray<TPropertyTrack<FMovieSceneColorTrack>> ColorTracks;
	TArray<FCameraCut> CameraCuts;
	TArray<FMovieSceneEventKey> Events;
	TWeakObjectPtr<UCameraComponent> ActiveCamera;
	// Messages already logged, so that a loop or a replay does not repeat them.
	TSet<FString> Warned;
};
