#pragma once
#include "Subsystems/WorldSubsystem.h"

class UCameraComponent;
class UMovieSceneSequencePlayer;

// Evaluates the world's sequence players once per frame, after the actors
// have ticked, in the order they were made; keeps the camera that the camera
// cuts chose for the view.
UCLASS()
class UMovieSceneWorldSubsystem : public UTickableWorldSubsystem
{
	DECLARE_UCLASS(UMovieSceneWorldSubsystem, UTickableWorldSubsystem)
public:
	UMovieSceneWorldSubsystem() = default;

	void RegisterPlayer(UMovieSceneSequencePlayer* Player);
	void UnregisterPlayer(UMovieSceneSequencePlayer* Player);

	// The view's camera: the camera cut evaluated last by any player, or none.
	UCameraComponent* GetActiveCameraComponent() const;
	UMovieSceneSequencePlayer* GetCameraPlayer() const;
	// A player's camera cut chose Camera (none: the player has no cut now).
	void SetCameraFromPlayer(UMovieSceneSequencePlayer* Player, UCameraComponent* Camera);

	void Tick(float DeltaTime) override;
	TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UMovieSceneWorldSubsystem, STATGROUP_Tickables); }
	// Each player decides by its own settings.
	bool IsTickableWhenPaused() const override { return true; }

private:
	TArray<TWeakObjectPtr<UMovieSceneSequencePlayer>> Players;
	TWeakObjectPtr<UCameraComponent> ActiveCamera;
	TWeakObjectPtr<UMovieSceneSequencePlayer> CameraPlayer;
};
