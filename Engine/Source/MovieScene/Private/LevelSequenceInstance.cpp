/*
 * Plays one level sequence against a world. The constructor copies the asset's usable entries and
 * sorts them; Resolve turns binding names and property paths into weak actor references and memory
 * offsets; Evaluate writes the values for a frame and picks the active camera; FireEvents calls
 * the events in a frame range. Before the first write to a target its old value is saved, and
 * RestorePreAnimatedState puts it back. Resolve drops those saved values, so a restore has to come
 * before resolving again. Bad entries are logged and skipped, never fatal.
 */
#include "LevelSequenceInstance.h"
#include "Camera/CameraActor.h"
#include "Camera/CameraComponent.h"
#include "Engine/World.h"
#include "EngineTrace.h"
#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"
#include "MovieSceneChannel.h"
#include <cstring>

DEFINE_LOG_CATEGORY(LogMovieScene);

// The address is the owner's start plus a byte offset, so callers must first check that Owner is
// still valid.
void* FLevelSequenceInstance::FBoundProperty::ValuePtr() const
{
	return reinterpret_cast<uint8*>(Owner.Get()) + Offset;
}

namespace
{
// The numbers follow the order of EValueKind, the same order as WantedNames in ResolveProperty.
// The size governs both saving and restoring, so a new kind needs a case here and must fit in
// Saved.
int32 ValueSize(uint8 Kind)
{
	switch (Kind)
	{
	case 0: return (int32)sizeof(float);
	case 1: return (int32)sizeof(double);
	case 2: return (int32)sizeof(FVector);
	default: return (int32)sizeof(FLinearColor);
	}
}
}

FLevelSequenceInstance::FLevelSequenceInstance(const ULevelSequence& Sequence)
	: SequenceName(Sequence.GetName())
{
	TSet<FName> Seen;
	for (int32 I = 0; I < Sequence.Bindings.Num(); ++I)
	{
		const FLevelSequenceBinding& B = Sequence.Bindings[I];
		// The first binding of a name wins. Tracks refer to bindings by name only, so a second one
		// could not be told apart.
		if (B.Name.IsNone() || Seen.Contains(B.Name))
		{
			UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': Bindings[%d]: %s; skipped", *SequenceName, I,
			       B.Name.IsNone() ? "no name" : *FString::Printf("the name '%s' is taken", *B.Name.ToString()));
			continue;
		}
		Seen.Add(B.Name);
		Bindings.Add(B);
	}

	for (int32 I = 0; I < Sequence.TransformTracks.Num(); ++I)
	{
		const FMovieSceneTransformTrack& T = Sequence.TransformTracks[I];
		if (!KnowsBinding(T.Binding, "TransformTracks", I)) continue;
		if (T.Keys.IsEmpty())
		{
			UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': TransformTracks[%d]: no keys; skipped", *SequenceName, I);
			continue;
		}
		FTransformTrack& Out = TransformTracks.AddDefaulted_GetRef();
		// The track is copied before its keys are sorted, which leaves the asset's own order
		// alone.
		Out.Data = T;
		MovieSceneChannel::SortKeys(Out.Data.Keys);
	}
	BuildPropertyTracks(Sequence.FloatTracks, FloatTracks, "FloatTracks");
	BuildPropertyTracks(Sequence.VectorTracks, VectorTracks, "VectorTracks");
	BuildPropertyTracks(Sequence.ColorTracks, ColorTracks, "ColorTracks");

	for (int32 I = 0; I < Sequence.CameraCuts.Num(); ++I)
	{
		const FMovieSceneCameraCutSection& C = Sequence.CameraCuts[I];
		if (!KnowsBinding(C.Camera, "CameraCuts", I)) continue;
		// A cut covers Start up to but not including End, so equal frames would make it empty.
		if (C.End <= C.Start)
		{
			UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': CameraCuts[%d]: End %d is not after Start %d; skipped", *SequenceName, I, C.End, C.Start);
			continue;
		}
		CameraCuts.AddDefaulted_GetRef().Data = C;
	}
	// Evaluate stops at the first cut that starts too late, which needs this order. The stable
	// sort keeps asset order among equal starts, so the later entry wins there.
	std::stable_sort(CameraCuts.begin(), CameraCuts.end(), [](const FCameraCut& A, const FCameraCut& B) { return A.Data.Start < B.Data.Start; });

	for (int32 I = 0; I < Sequence.Events.Num(); ++I)
	{
		const FMovieSceneEventKey& E = Sequence.Events[I];
		if (E.Event.IsNone())
		{
			UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': Events[%d]: no event name; skipped", *SequenceName, I);
			continue;
		}
		// An event without a binding is valid: it goes to the default context passed to
		// FireEvents.
		if (!E.Binding.IsNone() && !KnowsBinding(E.Binding, "Events", I)) continue;
		Events.Add(E);
	}
	// FireEvents leaves its loop at the first event past the range and so depends on this order.
	MovieSceneChannel::SortKeys(Events);
}

// Looks only at the bindings this instance accepted, so the constructor must fill Bindings before
// checking tracks, cuts or events.
bool FLevelSequenceInstance::KnowsBinding(FName Binding, const char* What, int32 Index) const
{
	for (const FLevelSequenceBinding& B : Bindings)
		if (B.Name == Binding) return true;
	UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': %s[%d]: binding '%s' is not declared; skipped", *SequenceName, What, Index,
	       *Binding.ToString());
	return false;
}

// Filters and copies tracks of one value type. Out may hold fewer entries than Source, so an index
// logged later by ResolvePropertyTracks counts accepted tracks, while the index here counts asset
// entries.
template <typename TTrack>
void FLevelSequenceInstance::BuildPropertyTracks(const TArray<TTrack>& Source, TArray<TPropertyTrack<TTrack>>& Out, const char* TrackKind)
{
	for (int32 I = 0; I < Source.Num(); ++I)
	{
		const TTrack& T = Source[I];
		if (!KnowsBinding(T.Binding, TrackKind, I)) continue;
		if (T.PropertyPath.IsEmpty() || T.Keys.IsEmpty())
		{
			UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': %s[%d]: %s; skipped", *SequenceName, TrackKind, I,
			       T.PropertyPath.IsEmpty() ? "no property path" : "no keys");
			continue;
		}
		TPropertyTrack<TTrack>& P = Out.AddDefaulted_GetRef();
		P.Data = T;
		MovieSceneChannel::SortKeys(P.Data.Keys);
	}
}

void FLevelSequenceInstance::WarnOnce(const FString& Key, const FString& Message)
{
	// Keys outlive a single Resolve, so resolving repeatedly does not repeat a warning for the
	// same entry.
	if (Warned.Contains(Key)) return;
	Warned.Add(Key);
	UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': %s", *SequenceName, *Message);
}

// Gives null both for a name that was not resolved and for an actor that has since been destroyed,
// because the map holds weak pointers.
AActor* FLevelSequenceInstance::FindBoundActor(FName Binding) const
{
	const TWeakObjectPtr<AActor>* Found = BoundActors.Find(Binding);
	return Found ? Found->Get() : nullptr;
}

void FLevelSequenceInstance::Resolve(UWorld* World)
{
	// Earlier results are dropped first, so a binding that no longer matches an actor cannot keep
	// its old one.
	BoundActors.Empty();
	for (const FLevelSequenceBinding& B : Bindings)
	{
		const FName ActorName = B.GetActorName();
		AActor* Found = nullptr;
		if (World)
			World->ForEachActor([&](AActor* A) {
				// The visit cannot be cut short, so the test on Found keeps the first match.
				if (!Found && A->GetFName() == ActorName) Found = A;
			});
		if (!Found)
		{
			WarnOnce("binding:" + B.Name.ToString(),
			         FString::Printf("binding '%s' names no actor '%s' in world '%s'; its tracks are skipped", *B.Name.ToString(),
			                         *ActorName.ToString(), World ? *World->GetName() : "none"));
			continue;
		}
		BoundActors.Add(B.Name, Found);
	}

	for (int32 I = 0; I < TransformTracks.Num(); ++I)
	{
		FTransformTrack& T = TransformTracks[I];
		T.Actor = FindBoundActor(T.Data.Binding);
		T.bResolved = T.Actor.IsValid();
		// Forces a new capture at the next Evaluate, since the track may now drive a different
		// actor.
		T.bCaptured = false;
	}
	ResolvePropertyTracks(FloatTracks, EValueKind::Float, "FloatTracks");
	ResolvePropertyTracks(VectorTracks, EValueKind::Vector, "VectorTracks");
	ResolvePropertyTracks(ColorTracks, EValueKind::Color, "ColorTracks");

	for (int32 I = 0; I < CameraCuts.Num(); ++I)
	{
		FCameraCut& C = CameraCuts[I];
		C.Camera = nullptr;
		AActor* Actor = FindBoundActor(C.Data.Camera);
		if (!Actor) continue;
		UCameraComponent* Camera = nullptr;
		// A camera actor's own component is preferred; other actors, or a camera actor without
		// one, fall back to a search by class.
		if (ACameraActor* CameraActor = Cast<ACameraActor>(Actor)) Camera = CameraActor->GetCameraComponent();
		if (!Camera) Camera = Actor->FindComponentByClass<UCameraComponent>();
		if (!Camera)
			WarnOnce(FString::Printf("cut:%d", I), FString::Printf("CameraCuts[%d]: actor '%s' has no camera component; the cut shows no camera",
			                                                       I, *Actor->GetName()));
		// May be null. The cut stays in the list and, while active, leaves ActiveCamera null.
		C.Camera = Camera;
	}
	ActiveCamera = nullptr;
}

template <typename TTrack>
void FLevelSequenceInstance::ResolvePropertyTracks(TArray<TPropertyTrack<TTrack>>& Tracks, EValueKind Wanted, const char* TrackKind)
{
	for (int32 I = 0; I < Tracks.Num(); ++I)
	{
		TPropertyTrack<TTrack>& T = Tracks[I];
		// A fresh target also clears any captured value, so nothing saved from the old owner can
		// be written to a new one.
		T.Target = FBoundProperty();
		T.bResolved = ResolveProperty(T.Data.Binding, T.Data.PropertyPath, Wanted, T.Target, TrackKind, I);
	}
}

// Walks a dotted path to an owner object and a byte offset in it. Object pointers and components
// switch the owner and restart the offset at 0; structures keep the owner and add to the offset.
// For a structure at offset 16 with the wanted member at 8, Out gets offset 24 on the same object.
// The value's type must match Wanted, except that a float track may also drive a double.
bool FLevelSequenceInstance::ResolveProperty(FName Binding, const FString& Path, EValueKind Wanted, FBoundProperty& Out,
                                             const char* TrackKind, int32 Index)
{
	AActor* Actor = FindBoundActor(Binding);
	if (!Actor) return false;
	auto Fail = [&](const FString& Why) {
		WarnOnce(FString::Printf("%s:%d", TrackKind, Index),
		         FString::Printf("%s[%d]: '%s' on actor '%s': %s; the track is skipped", TrackKind, Index, *Path, *Actor->GetName(), *Why));
		return false;
	};

	TArray<FString> Segments;
	// Empty segments are kept, so a path such as "A..B" is rejected below instead of being read as
	// "A.B".
	Path.ParseIntoArray(Segments, ".", false);
	UObject* Object = Actor;
	const UStruct* Struct = Actor->GetClass();
	int32 Offset = 0;
	for (int32 S = 0; S < Segments.Num(); ++S)
	{
		const FString& Segment = Segments[S];
		const bool bLast = S == Segments.Num() - 1;
		if (Segment.IsEmpty()) return Fail("empty segment");
		FProperty* Prop = Struct->FindPropertyByName(FName(Segment));
		if (!Prop)
		{
			// A component of an actor by its object name.
			UObject* Component = nullptr;
			// Properties take precedence over component names. An offset above 0 means the walk is
			// inside a structure, where components do not apply, and a component cannot be the
			// last segment because it is not itself a value.
			if (AActor* AsActor = Offset == 0 ? Cast<AActor>(Object) : nullptr; AsActor && !bLast)
				for (UActorComponent* C : AsActor->GetComponents())
					if (C && C->GetFName() == FName(Segment)) { Component = C; break; }
			if (!Component) return Fail(FString::Printf("%s has no property '%s'", *Struct->GetName(), *Segment));
			Object = Component;
			Struct = Component->GetClass();
			continue;
		}
		if (bLast)
		{
			EValueKind Kind;
			const FStructProperty* StructProp = CastField<FStructProperty>(Prop);
			if (Wanted == EValueKind::Float && CastField<FFloatProperty>(Prop)) Kind = EValueKind::Float;
			else if (Wanted == EValueKind::Float && CastField<FDoubleProperty>(Prop)) Kind = EValueKind::Double;
			else if (Wanted == EValueKind::Vector && StructProp && Prop->GetCppTypeInfo() == typeid(FVector)) Kind = EValueKind::Vector;
			else if (Wanted == EValueKind::Color && StructProp && Prop->GetCppTypeInfo() == typeid(FLinearColor)) Kind = EValueKind::Color;
			else
			{
				// Indexed by EValueKind, so the order of the names must follow that enum.
				static const char* const WantedNames[] = {"float", "double", "FVector", "FLinearColor"};
				return Fail(FString::Printf("the property is %s, not %s", *Prop->GetCPPType(), WantedNames[(int32)Wanted]));
			}
			Out.Owner = Object;
			Out.Offset = Offset + Prop->Offset;
			Out.Kind = Kind;
			return true;
		}
		if (const FObjectProperty* ObjectProp = CastField<FObjectProperty>(Prop))
		{
			// The pointer is read once, now. If the property later refers to another object, the
			// track keeps driving this one until the next Resolve.
			UObject* Next = ObjectProp->GetObjectPropertyValue(reinterpret_cast<uint8*>(Object) + Offset + Prop->Offset);
			if (!IsValid(Next)) return Fail(FString::Printf("'%s' is none", *Segment));
			Object = Next;
			Struct = Next->GetClass();
			Offset = 0;
		}
		else if (const FStructProperty* StructProp = CastField<FStructProperty>(Prop))
		{
			// A structure lies inside its owner's memory, so only the type and the offset change.
			Struct = StructProp->GetStruct();
			Offset += Prop->Offset;
		}
		else
			return Fail(FString::Printf("'%s' is %s, neither an object nor a structure", *Segment, *Prop->GetCPPType()));
	}
	// Reached only when the path gives no segments, since the last segment always returns from the
	// loop.
	return Fail("empty path");
}

void FLevelSequenceInstance::Evaluate(double Frame)
{
	for (FTransformTrack& T : TransformTracks)
	{
		AActor* Actor = T.bResolved ? T.Actor.Get() : nullptr;
		// The actor can be destroyed between Resolve and a later frame, so it is checked on every
		// evaluation.
		if (!IsValid(Actor)) continue;
		// Saved once, before this track's first write; saving again on later frames would store
		// animated values as the originals.
		if (!T.bCaptured)
		{
			T.SavedLocation = Actor->GetActorLocation();
			T.SavedRotation = Actor->GetActorRotation();
			T.SavedScale = Actor->GetActorScale3D();
			T.bCaptured = true;
		}
		const FMovieSceneTransformKey* A;
		const FMovieSceneTransformKey* B;
		double Alpha;
		MovieSceneChannel::Locate(T.Data.Keys, Frame, A, B, Alpha);
		// One key for both ends means there is nothing to blend, so its values are applied
		// exactly.
		if (A == B)
		{
			Actor->SetActorLocationAndRotation(A->Location, A->Rotation);
			Actor->SetActorScale3D(A->Scale);
		}
		else
		{
			Actor->SetActorLocationAndRotation(MovieSceneChannel::Lerp(A->Location, B->Location, Alpha),
			                                   MovieSceneChannel::Lerp(A->Rotation, B->Rotation, Alpha));
			Actor->SetActorScale3D(MovieSceneChannel::Lerp(A->Scale, B->Scale, Alpha));
		}
	}

	auto Capture = [](FBoundProperty& P) {
		if (P.bCaptured) return;
		// The raw bytes are enough for the supported kinds, and the size comes from the kind found
		// in the target, not from the track type.
		std::memcpy(P.Saved, P.ValuePtr(), (size_t)ValueSize((uint8)P.Kind));
		P.bCaptured = true;
	};
	for (auto& T : FloatTracks)
	{
		if (!T.bResolved || !IsValid(T.Target.Owner.Get())) continue;
		Capture(T.Target);
		const float Value = MovieSceneChannel::Evaluate(T.Data.Keys, Frame);
		// Keys are evaluated as float, so a double property needs a converted write; storing a
		// float at its address would change only half of its bytes.
		if (T.Target.Kind == EValueKind::Double) *static_cast<double*>(T.Target.ValuePtr()) = (double)Value;
		else *static_cast<float*>(T.Target.ValuePtr()) = Value;
	}
	for (auto& T : VectorTracks)
	{
		if (!T.bResolved || !IsValid(T.Target.Owner.Get())) continue;
		Capture(T.Target);
		*static_cast<FVector*>(T.Target.ValuePtr()) = MovieSceneChannel::Evaluate(T.Data.Keys, Frame);
	}
	for (auto& T : ColorTracks)
	{
		if (!T.bResolved || !IsValid(T.Target.Owner.Get())) continue;
		Capture(T.Target);
		*static_cast<FLinearColor*>(T.Target.ValuePtr()) = MovieSceneChannel::Evaluate(T.Data.Keys, Frame);
	}

	ActiveCamera = nullptr;
	for (const FCameraCut& C : CameraCuts)
	{
		// Of overlapping cuts, the one that starts last wins. With cuts 0 to 100 and 50 to 80,
		// frame 60 shows the second and frame 90 the first again. Outside every cut the camera
		// stays null.
		if ((double)C.Data.Start > Frame) break;
		if (Frame < (double)C.Data.End) ActiveCamera = C.Camera;
	}
}

// Fires events up to and including To; From itself counts only when bFromInclusive is set.
// Stepping 10 to 20 and then 20 to 30 without it fires an event at 20 once, in the first step. To
// must not be below From, as this handles forward ranges only.
void FLevelSequenceInstance::FireEvents(double From, double To, bool bFromInclusive, UObject* DefaultContext,
                                        const std::function<bool()>& KeepGoing)
{
	for (int32 I = 0; I < Events.Num(); ++I)
	{
		const FMovieSceneEventKey& E = Events[I];
		const double F = (double)E.Frame;
		if (F > To) break;
		if (bFromInclusive ? F < From : F <= From) continue;
		UObject* Target = E.Binding.IsNone() ? DefaultContext : FindBoundActor(E.Binding);
		if (!IsValid(Target)) continue;
		if (!Target->CallFunctionByName(E.Event))
		{
			WarnOnce(FString::Printf("event:%d", I), FString::Printf("Events[%d]: '%s' has no event '%s'; skipped", I, *Target->GetName(),
			                                                         *E.Event.ToString()));
			continue;
		}
		FEngineTrace::Event("ContentEvent", {{"object", *Target->GetName()}, {"name", *E.Event.ToString()}});
		// The called event can itself change playback, so the caller is asked after each
		// successful call whether the remaining events should still fire.
		if (!KeepGoing()) return;
	}
}

// Undoes Evaluate in exactly the reverse order of its writes. If one float track saved 1 and wrote
// 5, and a second on the same value then saved 5, going backwards writes 5 first and 1 last.
void FLevelSequenceInstance::RestorePreAnimatedState()
{
	auto Restore = [](FBoundProperty& P) {
		if (P.bCaptured && IsValid(P.Owner.Get())) std::memcpy(P.ValuePtr(), P.Saved, (size_t)ValueSize((uint8)P.Kind));
		// Cleared even when the owner is gone, so a second restore does nothing and the next
		// Evaluate captures afresh.
		P.bCaptured = false;
	};
	// Latest first, so that two tracks on one value leave the oldest value.
	for (int32 I = ColorTracks.Num() - 1; I >= 0; --I) Restore(ColorTracks[I].Target);
	for (int32 I = VectorTracks.Num() - 1; I >= 0; --I) Restore(VectorTracks[I].Target);
	for (int32 I = FloatTracks.Num() - 1; I >= 0; --I) Restore(FloatTracks[I].Target);
	for (int32 I = TransformTracks.Num() - 1; I >= 0; --I)
	{
		FTransformTrack& T = TransformTracks[I];
		if (T.bCaptured && IsValid(T.Actor.Get()))
		{
			T.Actor->SetActorLocationAndRotation(T.SavedLocation, T.SavedRotation);
			T.Actor->SetActorScale3D(T.SavedScale);
		}
		T.bCaptured = false;
	}
	ActiveCamera = nullptr;
}

// Each resolved flag adds 1. Camera cuts and events are not counted, and the flags date from the
// last Resolve, so a track whose actor has since been destroyed still counts.
int32 FLevelSequenceInstance::NumResolvedTracks() const
{
	int32 N = 0;
	for (const auto& T : TransformTracks) N += T.bResolved;
	for (const auto& T : FloatTracks) N += T.bResolved;
	for (const auto& T : VectorTracks) N += T.bResolved;
	for (const auto& T : ColorTracks) N += T.bResolved;
	return N;
}
