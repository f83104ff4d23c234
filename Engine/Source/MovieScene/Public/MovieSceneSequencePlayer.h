#pragma once
#include "LevelSequence.h"
#include "MovieScenePlayerStatus.h"
#include "MovieSceneSequencePlaybackSettings.h"
#include "Misc/QualifiedFrameTime.h"
#include "Templates/SharedPointer.h"

class UCameraComponent;
class FLevelSequenceInstance;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnMovieSceneSequencePlayerEvent);

// Plays a sequence: the play position in display frames, loops, play rate,
// pause and stop, and the evaluation of the tracks once per frame of its
// world (after the actors have ticked). The level-sequence player derives from it.
UCLASS()
class UMovieSceneSequencePlayer : public UObject
{
	DECLARE_UCLASS(UMovieSceneSequencePlayer, UObject)
public:
	UMovieSceneSequencePlayer();
	~UMovieSceneSequencePlayer() override;

	FOnMovieSceneSequencePlayerEvent OnPlay;
	FOnMovieSceneSequencePlayerEvent OnPause;
	FOnMovieSceneSequencePlayerEvent OnStop;
	// The last pass ended (not raised when the player pauses at the end instead).
	FOnMovieSceneSequencePlayerEvent OnFinished;

	// Takes the sequence and the settings and moves to the start time; the
	// player is stopped afterwards.
	void Initialize(ULevelSequence* InSequence, const FMovieSceneSequencePlaybackSettings& InSettings);

	// Plays from the current position; from the start when stopped at the end
	// or paused at the end.
	void Play();
	// Plays with LoopCount = NumLoops (-1 loops without end).
	void PlayLooping(int32 NumLoops = -1);
	void Pause();
	// Back to the start of the playback range, not playing.
	void Stop();

	bool IsPlaying() const { return Status == EMovieScenePlayerStatus::Playing; }
	bool IsPaused() const { return Status == EMovieScenePlayerStatus::Paused; }
	EMovieScenePlayerStatus GetPlaybackStatus() const { return Status; }
	// The play position at the sequence's display rate.
	FQualifiedFrameTime GetCurrentTime() const;
	FQualifiedFrameTime GetStartTime() const;
	FQualifiedFrameTime GetEndTime() const;
	// The sequence's name; the layer has no network roles to add.
	FString GetSequenceName(bool bAddClientInfo = false) const;
	ULevelSequence* GetSequence() const { return Sequence.Get(); }
	float GetPlayRate() const { return PlaybackSettings.PlayRate; }
	void SetPlayRate(float PlayRate);
	const FMovieSceneSequencePlaybackSettings& GetPlaybackSettings() const { return PlaybackSettings; }
	// Passes completed in the current play.
	int32 GetCompletedLoops() const { return CompletedLoops; }

	// The camera of the active camera cut, evaluated last.
	UCameraComponent* GetActiveCameraComponent() const;

	// One frame of the world: advances by DeltaSeconds and evaluates.
	void Update(float DeltaSeconds, bool bWorldPaused = false);
	// Applies the tracks at the current position without moving it.
	void EvaluateNow();

	void BeginDestroy() override;

protected:
	// The world whose actors the bindings name.
	virtual UWorld* GetPlaybackWorld() const;
	// The object raising events without a binding.
	virtual UObject* GetEventContext() const;
	// Seconds between evaluations.
	virtual float GetTickIntervalSeconds() const;

private:
	void StartSession();
	void EndSession(bool bRestore);
	void EvaluateAt(double Position);
	// Events of the frames in (From, To], or [From, To] when bFromInclusive; false
	// when an event stopped or restarted the player.
	bool FireEvents(double From, double To, bool bFromInclusive);
	void FinishPass();
	double GetLastValidPosition() const;
	bool ShouldRestoreState() const;
	void Trace(const char* Event) const;

	TObjectPtr<ULevelSequence> Sequence;
	FMovieSceneSequencePlaybackSettings PlaybackSettings;
	EMovieScenePlayerStatus Status = EMovieScenePlayerStatus::Stopped;
	// Display frames, absolute.
	double Position = 0.0;
	int32 CompletedLoops = 0;
	// Paused on the last frame by bPauseAtEnd, or stopped there by finishing.
	bool bAtEnd = false;
	float TimeSinceEvaluation = 0.0f;
	// Counts starts and stops; events that change it end the frame's work.
	uint32 SessionSerial = 0;
	TUniquePtr<FLevelSequenceInstance> Instance;
};
