/*
 * Runs a sequence as a state machine of stopped, playing and paused, with Position as the playhead
 * in display frames. Initialize comes first: it builds the instance that writes the track values
 * and registers the player with the world's subsystem, whose tick then calls Update. Update moves
 * the playhead, evaluates tracks, raises events and handles loops until FinishPass ends or pauses
 * the run. Delegates and events can call back into the player, so SessionSerial changes at each
 * session start and end to let a step in progress notice that its session is over.
 */
#include "MovieSceneSequencePlayer.h"
#include "Engine/World.h"
#include "EngineTrace.h"
#include "Camera/CameraComponent.h"
#include "LevelSequenceInstance.h"
#include "MovieSceneWorldSubsystem.h"
#include <algorithm>
#include <cmath>
#include <random>

IMPLEMENT_DYNAMIC_DELEGATE(FOnMovieSceneSequencePlayerEvent, "/Script/MovieScene")
IMPLEMENT_UENUM(EMovieScenePlayerStatus, "/Script/MovieScene", "Stopped", "Playing", "Paused")
IMPLEMENT_UENUM(EMovieSceneCompletionModeOverride, "/Script/MovieScene", "None", "ForceKeepState", "ForceRestoreState")

IMPLEMENT_USTRUCT(FMovieSceneSequenceTickInterval, "/Script/MovieScene")
{
	BF_PROPERTY(TickIntervalSeconds, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(EvaluationBudgetMicroseconds, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bTickWhenPaused, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bAllowRounding, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_USTRUCT(FMovieSceneSequencePlaybackSettings, "/Script/MovieScene")
{
	BF_PROPERTY(bAutoPlay, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(LoopCount, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(TickInterval, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(PlayRate, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(StartTime, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bRandomStartTime, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bDisableMovementInput, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bDisableLookAtInput, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bHidePlayer, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bHideHud, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bDisableCameraCuts, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(FinishCompletionStateOverride, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bPauseAtEnd, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bInheritTickIntervalFromOwner, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bDynamicWeighting, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_UCLASS(UMovieSceneSequencePlayer, "/Script/MovieScene", CLASS_None, nullptr)
{
	BF_PROPERTY(OnPlay, CPF_BlueprintAssignable);
	BF_PROPERTY(OnPause, CPF_BlueprintAssignable);
	BF_PROPERTY(OnStop, CPF_BlueprintAssignable);
	BF_PROPERTY(OnFinished, CPF_BlueprintAssignable);
	BF_PROPERTY(Sequence, CPF_Transient | CPF_NativeAccessSpecifierPrivate);
	BF_PROPERTY(PlaybackSettings, CPF_Edit | CPF_NativeAccessSpecifierPrivate);
	BF_PROPERTY(Status, CPF_Transient | CPF_NativeAccessSpecifierPrivate);
	BF_FUNCTION(Play, FUNC_BlueprintCallable | FUNC_Public | FUNC_Final);
	BF_FUNCTION(PlayLooping, FUNC_BlueprintCallable | FUNC_Public | FUNC_Final, "NumLoops");
	BF_FUNCTION(Pause, FUNC_BlueprintCallable | FUNC_Public | FUNC_Final);
	BF_FUNCTION(Stop, FUNC_BlueprintCallable | FUNC_Public | FUNC_Final);
	BF_FUNCTION(IsPlaying, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
	BF_FUNCTION(IsPaused, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
	BF_FUNCTION(GetSequenceName, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final, "bAddClientInfo");
	BF_FUNCTION(GetPlayRate, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
	BF_FUNCTION(SetPlayRate, FUNC_BlueprintCallable | FUNC_Public | FUNC_Final, "PlayRate");
}

// Constructor and destructor are defined where FLevelSequenceInstance is a complete type, as the
// unique pointer needs in order to delete it.
UMovieSceneSequencePlayer::UMovieSceneSequencePlayer() = default;
UMovieSceneSequencePlayer::~UMovieSceneSequencePlayer() = default;

void UMovieSceneSequencePlayer::Initialize(ULevelSequence* InSequence, const FMovieSceneSequencePlaybackSettings& InSettings)
{
	// An active session ends while the old sequence and instance are still in place, since its
	// saved values can no longer be put back once Instance is reset below.
	if (Status != EMovieScenePlayerStatus::Stopped) Stop();
	Sequence = InSequence;
	PlaybackSettings = InSettings;
	SetPlayRate(PlaybackSettings.PlayRate);
	Instance.reset();
	CompletedLoops = 0;
	bAtEnd = false;
	TimeSinceEvaluation = 0.0f;
	Position = 0.0;
	// Without a sequence there is no Instance, which makes Play refuse and Update return at once.
	if (!Sequence) return;

	// A reference, so the fallback rate is written into the asset and later conversions in Update
	// use it too.
	FFrameRate& Rate = Sequence->DisplayRate;
	if (!Rate.IsValid())
	{
		UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': display rate %s is not valid; 30 frames per second are used", *Sequence->GetName(),
		       *Rate.ToString());
		Rate = FFrameRate(30, 1);
	}
	if (Sequence->PlaybackEnd < Sequence->PlaybackStart)
	{
		UE_LOG(LogMovieScene, Warning, "LevelSequence '%s': playback end %d is before its start %d; the range is empty", *Sequence->GetName(),
		       Sequence->PlaybackEnd, Sequence->PlaybackStart);
		// An empty range keeps the length from being negative, which the random distribution below
		// does not allow.
		Sequence->PlaybackEnd = Sequence->PlaybackStart;
	}
	Instance = MakeUnique<FLevelSequenceInstance>(*Sequence);

	const double Start = (double)Sequence->PlaybackStart;
	if (PlaybackSettings.bRandomStartTime)
	{
		// A fixed seed keeps fixed-step runs reproducible.
		static std::minstd_rand Random;
		Position = Start + std::uniform_real_distribution<double>(0.0, (double)Sequence->GetLengthInFrames())(Random);
	}
	else
		Position = Start + (double)PlaybackSettings.StartTime * Rate.AsDecimal();
	// StartTime is in seconds: at 30 frames per second and a start of 0, 2.0 gives frame 60. In
	// the range [0, 150) a StartTime of 10.0 gives 300 and is pulled back to just under 150.
	Position = std::clamp(Position, Start, std::max(Start, GetLastValidPosition()));

	// Registering twice is harmless, as the subsystem ignores a player it already holds; a second
	// Initialize does not cause two updates per tick.
	if (UWorld* World = GetPlaybackWorld())
		if (UMovieSceneWorldSubsystem* Subsystem = World->GetSubsystem<UMovieSceneWorldSubsystem>()) Subsystem->RegisterPlayer(this);
}

// Negative, infinite and NaN rates become 0, which holds the playhead still while the player stays
// in the playing state. Update relies on this, as it wraps only at the end of the range and has no
// handling for running past the start.
void UMovieSceneSequencePlayer::SetPlayRate(float PlayRate)
{
	if (PlayRate < 0.0f || !std::isfinite(PlayRate))
	{
		UE_LOG(LogMovieScene, Warning, "Play rate %f of '%s' is not supported (reverse playback is not); 0 is used", PlayRate, *GetName());
		PlayRate = 0.0f;
	}
	PlaybackSettings.PlayRate = PlayRate;
}

// PlaybackEnd itself is outside the range, so the last position is the frame before it plus the
// largest subframe: just under 150 for [0, 150). An empty range gives its start.
double UMovieSceneSequencePlayer::GetLastValidPosition() const
{
	if (!Sequence || Sequence->PlaybackEnd <= Sequence->PlaybackStart) return Sequence ? (double)Sequence->PlaybackStart : 0.0;
	return FFrameTime(FFrameNumber(Sequence->PlaybackEnd - 1), FFrameTime::MaxSubframe).AsDecimal();
}

void UMovieSceneSequencePlayer::Play()
{
	if (!Sequence || !Instance)
	{
		UE_LOG(LogMovieScene, Warning, "%s: Play without a sequence", *GetName());
		return;
	}
	if (IsPlaying()) return;
	bool bFromStart = false;
	// Only a stopped player opens a new session. Resuming from a pause keeps the resolved actors
	// and the saved values.
	if (Status == EMovieScenePlayerStatus::Stopped)
	{
		StartSession();
		bFromStart = true;
	}
	// A run that reached its end, whether it then stopped or paused, starts over with a fresh loop
	// count.
	if (bAtEnd)
	{
		Position = (double)Sequence->PlaybackStart;
		CompletedLoops = 0;
		bAtEnd = false;
		bFromStart = true;
	}
	Status = EMovieScenePlayerStatus::Playing;
	TimeSinceEvaluation = 0.0f;
	Trace("SequencePlay");
	// A listener of OnPlay may stop, pause or restart the player, in which case this call must not
	// evaluate or raise events any more.
	const uint32 Serial = SessionSerial;
	OnPlay.Broadcast();
	if (Serial != SessionSerial || !IsPlaying()) return;
	EvaluateAt(Position);
	// The range of one point raises events keyed exactly at the starting position. Update leaves
	// out its From, so a key at frame 0 would otherwise be missed when starting there. A resume
	// from mid-pass skips this, so an event is not raised twice.
	if (bFromStart) FireEvents(Position, Position, true);
}

void UMovieSceneSequencePlayer::PlayLooping(int32 NumLoops)
{
	// Counts the repeats after the first pass: 0 plays once, 2 plays three times, and a negative
	// number loops without end. If the player is already playing, Play returns at once but Update
	// still uses the new count.
	PlaybackSettings.LoopCount = NumLoops;
	Play();
}

void UMovieSceneSequencePlayer::Pause()
{
	if (!IsPlaying()) return;
	// The session stays open, so nothing is restored and Play continues from the same Position.
	Status = EMovieScenePlayerStatus::Paused;
	Trace("SequencePause");
	OnPause.Broadcast();
}

void UMovieSceneSequencePlayer::Stop()
{
	const bool bWasActive = Status != EMovieScenePlayerStatus::Stopped;
	Status = EMovieScenePlayerStatus::Stopped;
	// The rewind also applies to a player that has already stopped, for instance after finishing
	// at the end. Only an active session is then closed and announced.
	Position = Sequence ? (double)Sequence->PlaybackStart : 0.0;
	CompletedLoops = 0;
	bAtEnd = false;
	if (!bWasActive) return;
	EndSession(ShouldRestoreState());
	Trace("SequenceStop");
	OnStop.Broadcast();
}

void UMovieSceneSequencePlayer::StartSession()
{
	// Resolving for each session looks the actors up again, so a replay can find ones spawned
	// since the last run.
	++SessionSerial;
	if (Instance) Instance->Resolve(GetPlaybackWorld());
}

void UMovieSceneSequencePlayer::EndSession(bool bRestore)
{
	++SessionSerial;
	if (Instance && bRestore) Instance->RestorePreAnimatedState();
	// Passing null releases the camera only if this player holds it or its holder no longer
	// exists.
	if (UWorld* World = GetPlaybackWorld())
		if (UMovieSceneWorldSubsystem* Subsystem = World->GetSubsystem<UMovieSceneWorldSubsystem>()) Subsystem->SetCameraFromPlayer(this, nullptr);
}

bool UMovieSceneSequencePlayer::ShouldRestoreState() const
{
	// Both None and ForceRestoreState put the old values back; only ForceKeepState leaves the
	// animated ones.
	return PlaybackSettings.FinishCompletionStateOverride != EMovieSceneCompletionModeOverride::ForceKeepState;
}

void UMovieSceneSequencePlayer::EvaluateAt(double InPosition)
{
	if (!Instance) return;
	Instance->Evaluate(InPosition);
	// A null camera, as when camera cuts are disabled, makes the subsystem let go of a camera this
	// player set earlier.
	if (UWorld* World = GetPlaybackWorld())
		if (UMovieSceneWorldSubsystem* Subsystem = World->GetSubsystem<UMovieSceneWorldSubsystem>())
			Subsystem->SetCameraFromPlayer(this, GetActiveCameraComponent());
}

void UMovieSceneSequencePlayer::EvaluateNow() { EvaluateAt(Position); }

UCameraComponent* UMovieSceneSequencePlayer::GetActiveCameraComponent() const
{
	// A player stopped by Stop reports no camera, while one that ran to its end still does,
	// because bAtEnd stays set.
	if (!Instance || PlaybackSettings.bDisableCameraCuts || (Status == EMovieScenePlayerStatus::Stopped && !bAtEnd)) return nullptr;
	return Instance->GetActiveCamera();
}

bool UMovieSceneSequencePlayer::FireEvents(double From, double To, bool bFromInclusive)
{
	const uint32 Serial = SessionSerial;
	// An event handler may stop the player and play it again. IsPlaying would then be true once
	// more, but the serial has moved on, so the remaining events of the old step are dropped.
	auto KeepGoing = [this, Serial] { return Serial == SessionSerial && IsPlaying(); };
	Instance->FireEvents(From, To, bFromInclusive, GetEventContext(), KeepGoing);
	return KeepGoing();
}

void UMovieSceneSequencePlayer::Update(float DeltaSeconds, bool bWorldPaused)
{
	if (!IsPlaying() || !Instance) return;
	if (bWorldPaused && !PlaybackSettings.TickInterval.bTickWhenPaused) return;
	const float Interval = GetTickIntervalSeconds();
	if (Interval > 0.0f)
	{
		// Short frames add up and the whole sum is used, so no time is lost. With an interval of
		// 0.1 and frames of 0.04 seconds, two updates return early and the third advances by 0.12.
		TimeSinceEvaluation += DeltaSeconds;
		if (TimeSinceEvaluation < Interval) return;
		DeltaSeconds = TimeSinceEvaluation;
		TimeSinceEvaluation = 0.0f;
	}

	const double Start = (double)Sequence->PlaybackStart;
	const double End = (double)Sequence->PlaybackEnd;
	// Converts seconds to display frames: 0.1 seconds at rate 2 and 30 frames per second is 6
	// frames.
	const double Advance = (double)DeltaSeconds * (double)PlaybackSettings.PlayRate * Sequence->DisplayRate.AsDecimal();
	double From = Position;
	double To = Position + Advance;
	bool bFromInclusive = false;
	// An empty range must finish here: with a length of 0 the loop below would never bring To
	// under End.
	if (End <= Start)
	{
		FinishPass();
		return;
	}
	// One long step can cross the end several times, and each pass raises its own events. In [0,
	// 150), going from 148 to 153 first covers 148 to just under 150, then sets To to 3 and
	// continues from 0. Tracks are not evaluated for the passes in between.
	while (To >= End)
	{
		// The rest of this pass, then either the next pass or the end.
		Position = GetLastValidPosition();
		// A handler has stopped, paused or restarted the player, so the Position it left behind
		// must not be overwritten.
		if (!FireEvents(From, Position, bFromInclusive)) return;
		if (PlaybackSettings.LoopCount >= 0 && CompletedLoops >= PlaybackSettings.LoopCount)
		{
			FinishPass();
			return;
		}
		++CompletedLoops;
		To = Start + (To - End);
		From = Start;
		// The new pass includes its first frame, so events keyed there are raised on every loop.
		bFromInclusive = true;
	}
	Position = To;
	// Values are written before the events are raised, so handlers find the actors already at the
	// new time.
	EvaluateAt(Position);
	FireEvents(From, To, bFromInclusive);
}

void UMovieSceneSequencePlayer::FinishPass()
{
	Position = GetLastValidPosition();
	// Evaluated while still playing, so the tracks end on the last position however far the step
	// overshot.
	EvaluateAt(Position);
	bAtEnd = true;
	if (PlaybackSettings.bPauseAtEnd)
	{
		// Pausing at the end keeps the session open, so the final values stay in place. As bAtEnd
		// is set, the next Play starts from the beginning.
		Status = EMovieScenePlayerStatus::Paused;
		Trace("SequencePause");
		OnPause.Broadcast();
		return;
	}
	// Set before the session closes and the listeners run, so they see a stopped player. A natural
	// end raises OnStop and then OnFinished, whereas Stop raises OnStop alone.
	Status = EMovieScenePlayerStatus::Stopped;
	Trace("SequenceFinished");
	EndSession(ShouldRestoreState());
	OnStop.Broadcast();
	OnFinished.Broadcast();
}

FQualifiedFrameTime UMovieSceneSequencePlayer::GetCurrentTime() const
{
	return FQualifiedFrameTime(FFrameTime::FromDecimal(Position), Sequence ? Sequence->DisplayRate : FFrameRate(30, 1));
}

FQualifiedFrameTime UMovieSceneSequencePlayer::GetStartTime() const
{
	return Sequence ? FQualifiedFrameTime(FFrameTime(Sequence->PlaybackStart), Sequence->DisplayRate) : FQualifiedFrameTime();
}

FQualifiedFrameTime UMovieSceneSequencePlayer::GetEndTime() const
{
	// The end is exclusive, so playback stays just below the time returned here.
	return Sequence ? FQualifiedFrameTime(FFrameTime(Sequence->PlaybackEnd), Sequence->DisplayRate) : FQualifiedFrameTime();
}

FString UMovieSceneSequencePlayer::GetSequenceName(bool bAddClientInfo) const
{
	return Sequence ? Sequence->GetName() : FString();
}

UWorld* UMovieSceneSequencePlayer::GetPlaybackWorld() const { return GetWorld(); }

UObject* UMovieSceneSequencePlayer::GetEventContext() const { return GetOuter(); }

// Zero or less makes Update evaluate on every call.
float UMovieSceneSequencePlayer::GetTickIntervalSeconds() const { return PlaybackSettings.TickInterval.TickIntervalSeconds; }

void UMovieSceneSequencePlayer::Trace(const char* Event) const
{
	// Records the whole frame without its subframe. Stop rewinds before tracing, so its event
	// carries the start frame.
	FEngineTrace::Event(Event, {{"sequence", *GetSequenceName()}, {"sequenceFrame", GetCurrentTime().Time.FrameNumber.Value}});
}

void UMovieSceneSequencePlayer::BeginDestroy()
{
	// The world's subsystem holds players weakly and drops this one by itself.
	Instance.reset();
	Super::BeginDestroy();
}
