/*
 * Keeps the world's list of sequence players, updates them on each tick and remembers which camera
 * a sequence shows and which player set it. Players register when initialized and report a camera
 * after each evaluation; the latest to report one takes over. Players are held weakly, so Tick
 * drops those that have been destroyed.
 */
#include "MovieSceneWorldSubsystem.h"
#include "Camera/CameraComponent.h"
#include "Engine/World.h"
#include "MovieSceneSequencePlayer.h"

IMPLEMENT_UCLASS(UMovieSceneWorldSubsystem, "/Script/MovieScene", CLASS_None, nullptr) {}

UCameraComponent* UMovieSceneWorldSubsystem::GetActiveCameraComponent() const { return ActiveCamera.Get(); }

UMovieSceneSequencePlayer* UMovieSceneWorldSubsystem::GetCameraPlayer() const { return CameraPlayer.Get(); }

void UMovieSceneWorldSubsystem::RegisterPlayer(UMovieSceneSequencePlayer* Player)
{
	for (const TWeakObjectPtr<UMovieSceneSequencePlayer>& P : Players)
		if (P.Get() == Player) return;
	Players.Add(Player);
}

void UMovieSceneWorldSubsystem::UnregisterPlayer(UMovieSceneSequencePlayer* Player)
{
	Players.RemoveAll([Player](const TWeakObjectPtr<UMovieSceneSequencePlayer>& P) { return P.Get() == Player; });
	if (CameraPlayer.Get() == Player) SetCameraFromPlayer(Player, nullptr);
}

// A null camera clears the view only when Player set it or its setter is gone, so a sequence that
// ends cannot cut off another one's camera.
void UMovieSceneWorldSubsystem::SetCameraFromPlayer(UMovieSceneSequencePlayer* Player, UCameraComponent* Camera)
{
	if (Camera)
	{
		ActiveCamera = Camera;
		CameraPlayer = Player;
	}
	else if (CameraPlayer.Get() == Player || !CameraPlayer.IsValid())
	{
		ActiveCamera = nullptr;
		CameraPlayer = nullptr;
	}
}

void UMovieSceneWorldSubsystem::Tick(float DeltaTime)
{
	Players.RemoveAll([](const TWeakObjectPtr<UMovieSceneSequencePlayer>& P) { return !P.IsValid(); });
	if (!ActiveCamera.IsValid()) ActiveCamera = nullptr;
	const bool bPaused = GetWorld() && GetWorld()->IsPaused();
	// Players made during the loop wait for the next frame.
	const TArray<TWeakObjectPtr<UMovieSceneSequencePlayer>> Snapshot = Players;
	// Each pointer is checked at its turn, since an earlier player's events may have destroyed a
	// later one.
	for (const TWeakObjectPtr<UMovieSceneSequencePlayer>& P : Snapshot)
		if (UMovieSceneSequencePlayer* Player = P.Get()) Player->Update(DeltaTime, bPaused);
}
