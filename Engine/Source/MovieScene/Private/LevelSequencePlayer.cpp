/*
 * Creates level sequence players for scripts and ties each one to the actor that owns it. The
 * factory function spawns a transient actor, hands it the settings and the asset, has it
 * initialize the player it already carries, and starts playback when asked to. The overrides feed
 * the shared playback code: the actor is found through the player's outer, serves as the context
 * for events and can supply the tick interval.
 */
#include "LevelSequencePlayer.h"
#include "Camera/CameraComponent.h"
#include "Engine/World.h"
#include "LevelSequenceActor.h"
#include "LevelSequenceInstance.h"

IMPLEMENT_UCLASS(ULevelSequencePlayer, "/Script/LevelSequence", CLASS_None, nullptr)
{
	BF_FUNCTION(CreateLevelSequencePlayer, FUNC_BlueprintCallable | FUNC_Public, "WorldContextObject", "LevelSequence", "Settings", "OutActor");
	BF_FUNCTION(GetActiveCameraComponent, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
}

ULevelSequencePlayer* ULevelSequencePlayer::CreateLevelSequencePlayer(UObject* WorldContextObject, ULevelSequence* LevelSequence,
                                                                     FMovieSceneSequencePlaybackSettings Settings, ALevelSequenceActor*& OutActor)
{
	// Cleared first so that every early return leaves the caller with null instead of a stale
	// actor.
	OutActor = nullptr;
	if (!LevelSequence)
	{
		UE_LOG(LogMovieScene, Warning, "CreateLevelSequencePlayer: no level sequence; no player is made");
		return nullptr;
	}
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	if (!World)
	{
		UE_LOG(LogMovieScene, Warning, "CreateLevelSequencePlayer: '%s' has no world; no player is made for '%s'",
		       WorldContextObject ? *WorldContextObject->GetName() : "none", *LevelSequence->GetName());
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.ObjectFlags |= RF_Transient;
	ALevelSequenceActor* Actor = World->SpawnActor<ALevelSequenceActor>(Params);
	if (!Actor || !Actor->GetSequencePlayer()) return nullptr;
	// InitializePlayer takes no arguments, so the actor has to carry the settings and the asset
	// before the call.
	Actor->PlaybackSettings = Settings;
	Actor->LevelSequenceAsset = LevelSequence;
	Actor->InitializePlayer();
	OutActor = Actor;
	ULevelSequencePlayer* Player = Actor->GetSequencePlayer();
	// A spawned actor begins play at once, before it has its sequence.
	if (Settings.bAutoPlay && Actor->HasActorBegunPlay()) Player->Play();
	return Player;
}

void ULevelSequencePlayer::Initialize(ULevelSequence* InSequence, ALevelSequenceActor* InActor, const FMovieSceneSequencePlaybackSettings& InSettings)
{
	UMovieSceneSequencePlayer::Initialize(InSequence, InSettings);
}

// Gives null when the outer is another kind of object, which is why GetTickIntervalSeconds checks
// the result.
ALevelSequenceActor* ULevelSequencePlayer::GetSequenceActor() const { return Cast<ALevelSequenceActor>(GetOuter()); }

UObject* ULevelSequencePlayer::GetEventContext() const { return GetSequenceActor(); }

float ULevelSequencePlayer::GetTickIntervalSeconds() const
{
	const ALevelSequenceActor* Actor = GetSequenceActor();
	// The actor's interval replaces the one in the settings only when the flag is set and there is
	// an actor.
	if (Actor && GetPlaybackSettings().bInheritTickIntervalFromOwner) return Actor->PrimaryActorTick.TickInterval;
	return Super::GetTickIntervalSeconds();
}
