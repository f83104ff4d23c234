/*
 * Places a level sequence in a world and ties its player to actor life. The asset reaches the
 * player through InitializePlayer, either from SetSequence or at BeginPlay. Playback starts by
 * itself only with bAutoPlay, and it is stopped at EndPlay.
 */
#include "LevelSequenceActor.h"
#include "LevelSequence.h"
#include "LevelSequencePlayer.h"

IMPLEMENT_UCLASS(ALevelSequenceActor, "/Script/LevelSequence", CLASS_None, nullptr)
{
	BF_PROPERTY(PlaybackSettings, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(SequencePlayer, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference | CPF_ExportObject);
	BF_PROPERTY(LevelSequenceAsset, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
	BF_FUNCTION(GetSequencePlayer, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
	BF_FUNCTION(SetSequence, FUNC_BlueprintCallable | FUNC_Public | FUNC_Final, "InSequence");
}

ALevelSequenceActor::ALevelSequenceActor()
{
	PrimaryActorTick.bCanEverTick = false;
	SequencePlayer = CreateDefaultSubobject<ULevelSequencePlayer>(FName("AnimationPlayer"));
}

void ALevelSequenceActor::SetSequence(ULevelSequence* InSequence)
{
	LevelSequenceAsset = InSequence;
	InitializePlayer();
}

void ALevelSequenceActor::InitializePlayer()
{
	// Does nothing until both the player and an asset exist.
	if (SequencePlayer && LevelSequenceAsset) SequencePlayer->Initialize(LevelSequenceAsset.Get(), this, PlaybackSettings);
}

void ALevelSequenceActor::BeginPlay()
{
	Super::BeginPlay();
	if (!SequencePlayer || !LevelSequenceAsset) return;
	// SetSequence may already have initialised the player with this asset, and that setup is then
	// kept.
	if (SequencePlayer->GetSequence() != LevelSequenceAsset.Get()) InitializePlayer();
	if (PlaybackSettings.bAutoPlay) SequencePlayer->Play();
}

void ALevelSequenceActor::EndPlay(EEndPlayReason::Type EndPlayReason)
{
	// Stopped before the base class ends play for the actor.
	if (SequencePlayer) SequencePlayer->Stop();
	Super::EndPlay(EndPlayReason);
}
