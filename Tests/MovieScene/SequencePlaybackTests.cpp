/*
 * Checks how a sequence player moves through its range: passes, pausing, stopping, play rate,
 * start time, tick intervals and time at the display rate. Most tests make a sequence and a player
 * through the fixture, call Play and step the world a known number of frames, then compare the
 * player's frame with the sum. Play events are checked through a listener's counters or through
 * the engine trace, where their order shows too. The last tests cover how a player comes into
 * being, by a direct call or with an actor placed before play begins.
 */
#include "MovieSceneTestFixtures.h"
#include "MovieSceneWorldSubsystem.h"

// Sequences here run at 32 frames per second and frames last 1/32 s, so
// that every frame advances the play position by exactly one frame.
namespace
{
// 1/32 s is exact in binary, so adding up frame times brings in no rounding and the tests can
// count on whole frames.
const FFrameRate Rate32(32, 1);

// Keeps the events whose name starts with "Sequence" and writes them as event, sequence and frame,
// for instance "SequencePlay:LS_Test:0". A frame of -99 shows that the event carried none.
std::vector<std::string> TraceLines(const std::vector<nlohmann::json>& Trace)
{
	std::vector<std::string> Out;
	for (const nlohmann::json& J : Trace)
	{
		const std::string Event = J.value("event", "");
		if (Event.rfind("Sequence", 0) == 0) Out.push_back(Event + ":" + J.value("sequence", "") + ":" + std::to_string(J.value("sequenceFrame", -99)));
	}
	return Out;
}
}

TEST(MovieScenePlaybackSettings, DefaultsAndTextForm)
{
	const FMovieSceneSequencePlaybackSettings S;
	EXPECT_FALSE(S.bAutoPlay);
	EXPECT_EQ(S.LoopCount, 0);
	EXPECT_EQ(S.TickInterval.TickIntervalSeconds, 0.0f);
	EXPECT_EQ(S.TickInterval.EvaluationBudgetMicroseconds, 0);
	EXPECT_FALSE(S.TickInterval.bTickWhenPaused);
	EXPECT_TRUE(S.TickInterval.bAllowRounding);
	EXPECT_EQ(S.PlayRate, 1.0f);
	EXPECT_EQ(S.StartTime, 0.0f);
	for (bool B : {S.bRandomStartTime, S.bDisableMovementInput, S.bDisableLookAtInput, S.bHidePlayer, S.bHideHud, S.bDisableCameraCuts,
	               S.bPauseAtEnd, S.bDynamicWeighting})
		EXPECT_FALSE(B);
	EXPECT_EQ(S.FinishCompletionStateOverride, EMovieSceneCompletionModeOverride::None);
	EXPECT_TRUE(S.bInheritTickIntervalFromOwner);

	// Content sets the settings by text, as a level-sequence actor's property.
	UScriptStruct* Struct = FMovieSceneSequencePlaybackSettings::StaticStruct();
	// Content refers to these properties by name, so the test pins both the names and their order.
	TArray<FString> Names;
	for (FProperty* P : Struct->GetAllProperties()) Names.Add(P->GetName());
	EXPECT_EQ(FString::Join(Names, ","),
	          "bAutoPlay,LoopCount,TickInterval,PlayRate,StartTime,bRandomStartTime,bDisableMovementInput,bDisableLookAtInput,bHidePlayer,"
	          "bHideHud,bDisableCameraCuts,FinishCompletionStateOverride,bPauseAtEnd,bInheritTickIntervalFromOwner,bDynamicWeighting");
	FProperty* Prop = ALevelSequenceActor::StaticClass()->FindPropertyByName(FName("PlaybackSettings"));
	ASSERT_TRUE(Prop);
	// Read starts from the defaults and the text names just some fields. Those left out must keep
	// their values, even inside the nested TickInterval, where bAllowRounding stays true.
	FMovieSceneSequencePlaybackSettings Read;
	FString Error;
	ASSERT_TRUE(Prop->ImportTextString("(LoopCount=-1,PlayRate=2,TickInterval=(bTickWhenPaused=True),FinishCompletionStateOverride=ForceKeepState)",
	                                   &Read, &Error))
		<< *Error;
	EXPECT_EQ(Read.LoopCount, -1);
	EXPECT_EQ(Read.PlayRate, 2.0f);
	EXPECT_TRUE(Read.TickInterval.bTickWhenPaused);
	EXPECT_TRUE(Read.TickInterval.bAllowRounding);
	EXPECT_EQ(Read.FinishCompletionStateOverride, EMovieSceneCompletionModeOverride::ForceKeepState);
}

// A loop count of n gives n + 1 passes. With 2, the 95th tick is on frame 31 of the third pass
// with two loops completed, and the 96th finishes. With -1, tick 319 is on frame 31 with nine
// loops completed, and tick 320 wraps to frame 0.
TEST_F(FMovieSceneTest, LoopCountGivesThePasses)
{
	struct FCase { int32 LoopCount; int32 Passes; };
	// -1: without end; checked over ten passes.
	for (FCase C : {FCase{0, 1}, FCase{2, 3}, FCase{-1, 10}})
	{
		SCOPED_TRACE(C.LoopCount);
		// Adding one keeps a minus sign out of the name: -1 gives LS_Loop0, 0 gives LS_Loop1 and 2
		// gives LS_Loop3.
		ULevelSequence* Sequence = NewSequence(Rate32, 0, 32, {}, ("LS_Loop" + std::to_string(C.LoopCount + 1)).c_str());
		FMovieSceneSequencePlaybackSettings Settings;
		Settings.LoopCount = C.LoopCount;
		ULevelSequencePlayer* Player = MakePlayer(Sequence, Settings);
		UMovieSceneTestListener* Listener = NewObject<UMovieSceneTestListener>();
		Listener->Listen(Player);
		Player->Play();
		Tick(32 * C.Passes - 1);
		EXPECT_TRUE(Player->IsPlaying());
		EXPECT_EQ(Player->GetCompletedLoops(), C.Passes - 1);
		EXPECT_EQ(Frame(Player), 31);
		Tick(1);
		if (C.LoopCount < 0)
		{
			EXPECT_TRUE(Player->IsPlaying());
			EXPECT_EQ(Frame(Player), 0);
			EXPECT_EQ(Listener->Finished, 0);
			continue;
		}
		EXPECT_FALSE(Player->IsPlaying());
		// Finishing by itself is a stop, not a pause, and both delegates are raised for it.
		EXPECT_FALSE(Player->IsPaused());
		EXPECT_EQ(Listener->Finished, 1);
		EXPECT_EQ(Listener->Stopped, 1);
		// It stays on its last frame.
		EXPECT_EQ(Frame(Player), 31);
		// Ticks after the end must not raise the event again.
		Tick(3);
		EXPECT_EQ(Listener->Finished, 1);
	}
}

TEST_F(FMovieSceneTest, PlayLoopingOverridesTheLoopCount)
{
	ULevelSequencePlayer* Player = MakePlayer(NewSequence(Rate32, 0, 32));
	Player->PlayLooping();
	// Five passes of 32 frames. The settings' own count of 0 would have ended play after the
	// first.
	Tick(32 * 5);
	EXPECT_TRUE(Player->IsPlaying());
	EXPECT_EQ(Player->GetCompletedLoops(), 5);
	Player->Stop();
	Player->PlayLooping(1);
	Tick(64);
	EXPECT_FALSE(Player->IsPlaying());
	// One extra loop makes two passes, 64 frames. The count reads 1 and not 6, so the five loops
	// from before the stop are gone.
	EXPECT_EQ(Player->GetCompletedLoops(), 1);
}

TEST_F(FMovieSceneTest, PauseAtEndStaysOnTheLastFramePausedAndPlayStartsAgain)
{
	AMovieSceneTestActor* Lamp = Spawn<AMovieSceneTestActor>("Lamp");
	ULevelSequence* Sequence = NewSequence(Rate32, 0, 32, {"Lamp"});
	Sequence->FloatTracks.Add({FName("Lamp"), "Intensity", {{0, 0.0f}, {32, 32.0f}}});
	FMovieSceneSequencePlaybackSettings Settings;
	Settings.bPauseAtEnd = true;
	ULevelSequencePlayer* Player = MakePlayer(Sequence, Settings);
	UMovieSceneTestListener* Listener = NewObject<UMovieSceneTestListener>();
	Listener->Listen(Player);
	Player->Play();
	Tick(32);
	EXPECT_TRUE(Player->IsPaused());
	EXPECT_FALSE(Player->IsPlaying());
	// Pausing at the end replaces finishing, so OnFinished is not raised.
	EXPECT_EQ(Listener->Finished, 0);
	EXPECT_EQ(Frame(Player), 31);
	// The position is held just short of the end at 32. Its frame number therefore reads 31, while
	// the value between the keys is within 1e-4 of 32.
	EXPECT_NEAR(Lamp->Intensity, 32.0f, 1e-4f);
	Tick(4);
	EXPECT_EQ(Frame(Player), 31);
	EXPECT_NEAR(Lamp->Intensity, 32.0f, 1e-4f);

	Player->Play();
	// Resuming here would have nothing left to play, so Play goes back to the start. It also
	// evaluates at once, which is why Intensity is 0 before a tick has run.
	EXPECT_EQ(Frame(Player), 0);
	EXPECT_EQ(Lamp->Intensity, 0.0f);
	Tick(3);
	EXPECT_EQ(Lamp->Intensity, 3.0f);
	EXPECT_EQ(TraceLines(Trace), (std::vector<std::string>{"SequencePlay:LS_Test:0", "SequencePause:LS_Test:31", "SequencePlay:LS_Test:0"}));
}

TEST_F(FMovieSceneTest, PlayRateAndStartTimeMoveThePosition)
{
	FMovieSceneSequencePlaybackSettings Settings;
	Settings.PlayRate = 2.0f;
	Settings.StartTime = 0.25f;
	ULevelSequencePlayer* Player = MakePlayer(NewSequence(Rate32, 0, 32), Settings);
	// 0.25 s at 32 frames per second is frame 8, and the player is there before Play is called.
	EXPECT_EQ(Frame(Player), 8);
	Player->Play();
	Tick(5);
	// At rate 2 a tick moves two frames: 8 + 5 * 2 = 18, then 18 + 6 * 2 = 30. One more tick
	// reaches the end at 32 and finishes.
	EXPECT_EQ(Frame(Player), 18);
	Tick(6);
	EXPECT_EQ(Frame(Player), 30);
	EXPECT_TRUE(Player->IsPlaying());
	Tick(1);
	EXPECT_FALSE(Player->IsPlaying());

	// Stop goes back to the start of the range, not to the start time.
	Player->Stop();
	EXPECT_EQ(Frame(Player), 0);
	Player->Play();
	Tick(3);
	EXPECT_EQ(Frame(Player), 6);
}

TEST_F(FMovieSceneTest, StopThenPlayRestartsAndPauseThenPlayResumes)
{
	// The range starts at 10, which shows that frames are counted on the sequence's own scale and
	// not from zero.
	ULevelSequencePlayer* Player = MakePlayer(NewSequence(Rate32, 10, 42));
	EXPECT_EQ(Frame(Player), 10);
	Player->Play();
	Tick(5);
	EXPECT_EQ(Frame(Player), 15);
	Player->Pause();
	EXPECT_TRUE(Player->IsPaused());
	Tick(5);
	EXPECT_EQ(Frame(Player), 15);
	Player->Play();
	Tick(3);
	EXPECT_EQ(Frame(Player), 18);
	Player->Stop();
	EXPECT_FALSE(Player->IsPlaying());
	EXPECT_FALSE(Player->IsPaused());
	EXPECT_EQ(Frame(Player), 10);
	Tick(2);
	EXPECT_EQ(Frame(Player), 10);
	Player->Play();
	Tick(1);
	EXPECT_EQ(Frame(Player), 11);
	// The stop is traced with frame 10, so the player has gone back to the start by the time the
	// event is written. The second play is traced at 15, where the pause left it.
	EXPECT_EQ(TraceLines(Trace), (std::vector<std::string>{"SequencePlay:LS_Test:10", "SequencePause:LS_Test:15", "SequencePlay:LS_Test:15",
	                                                      "SequenceStop:LS_Test:10", "SequencePlay:LS_Test:10"}));
}

TEST_F(FMovieSceneTest, WorldPauseAndTickInterval)
{
	FMovieSceneSequencePlaybackSettings Settings;
	ULevelSequencePlayer* Player = MakePlayer(NewSequence(Rate32, 0, 320, {}, "LS_Paused"), Settings);
	Settings.TickInterval.bTickWhenPaused = true;
	ULevelSequencePlayer* Ticking = MakePlayer(NewSequence(Rate32, 0, 320, {}, "LS_TickWhenPaused"), Settings);
	// Back to the defaults, so that bTickWhenPaused does not carry over to the next player.
	Settings = FMovieSceneSequencePlaybackSettings();
	// Inheriting is on by default and would put the actor's interval in place of the one set
	// below.
	Settings.bInheritTickIntervalFromOwner = false;
	Settings.TickInterval.TickIntervalSeconds = 0.125f;
	ULevelSequencePlayer* Coarse = MakePlayer(NewSequence(Rate32, 0, 320, {}, "LS_Coarse"), Settings);
	for (ULevelSequencePlayer* P : {Player, Ticking, Coarse}) P->Play();

	// LS_TickWhenPaused moves on during these two ticks while LS_Paused stays at 0.
	World->SetPaused(true);
	Tick(2);
	EXPECT_EQ(Frame(Player), 0);
	EXPECT_EQ(Frame(Ticking), 2);
	World->SetPaused(false);
	Tick(1);
	EXPECT_EQ(Frame(Player), 1);
	// Every fourth frame, by the time gathered since the last evaluation
	// (paused frames do not count).
	Tick(2);
	// Three unpaused ticks give 3/32 s, less than the interval of 0.125 s. The fourth reaches it,
	// and the sequence then moves by the whole 4 frames.
	EXPECT_EQ(Frame(Coarse), 0);
	Tick(1);
	EXPECT_EQ(Frame(Coarse), 4);
	Tick(4);
	EXPECT_EQ(Frame(Coarse), 8);

	// The owner's tick interval wins when the settings inherit it.
	Settings.bInheritTickIntervalFromOwner = true;
	ULevelSequencePlayer* Inherited = MakePlayer(NewSequence(Rate32, 0, 320, {}, "LS_Inherited"), Settings);
	// Two frames of 1/32 s make 0.0625 s. The settings still hold 0.125 s, so an evaluation on the
	// second tick rather than the fourth proves that the actor's interval is used. LastActor is
	// the actor spawned by the MakePlayer call above.
	LastActor->PrimaryActorTick.TickInterval = 0.0625f;
	Inherited->Play();
	Tick(1);
	EXPECT_EQ(Frame(Inherited), 0);
	Tick(1);
	EXPECT_EQ(Frame(Inherited), 2);
}

TEST_F(FMovieSceneTest, CurrentTimeCountsAtTheDisplayRate)
{
	ULevelSequencePlayer* Player = MakePlayer(NewSequence(FFrameRate(30000, 1001), 0, 3000));
	Player->Play();
	Tick(100, 1.0f / 30.0f);
	const FQualifiedFrameTime T = Player->GetCurrentTime();
	EXPECT_EQ(T.Rate.Numerator, 30000);
	EXPECT_EQ(T.Rate.Denominator, 1001);
	// 100 frames of 1/30 s are 99.9 frames at 29.97 per second.
	const double Expected = 100.0 * (double)(1.0f / 30.0f) * 30000.0 / 1001.0;
	// The frame number is the whole part of about 99.9, and the remaining 0.9 or so is the
	// subframe.
	EXPECT_EQ(T.Time.FrameNumber.Value, 99);
	EXPECT_NEAR(T.Time.GetSubFrame(), Expected - 99.0, 1e-5);
	EXPECT_NEAR(T.AsSeconds(), 100.0 / 30.0, 1e-5);
	EXPECT_EQ(Player->GetEndTime().Time.FrameNumber.Value, 3000);
}

TEST_F(FMovieSceneTest, CreateLevelSequencePlayerSpawnsItsActorOrGivesNone)
{
	// Out starts with a real actor, so finding it null afterwards proves that the failed call
	// cleared it.
	ALevelSequenceActor* Out = Spawn<ALevelSequenceActor>("Sentinel");
	EXPECT_EQ(ULevelSequencePlayer::CreateLevelSequencePlayer(World, nullptr, {}, Out), nullptr);
	EXPECT_EQ(Out, nullptr);
	// This object has no world to spawn an actor in; the call fails with a logged warning.
	UObject* Homeless = NewObject<UMovieSceneTestListener>();
	EXPECT_EQ(ULevelSequencePlayer::CreateLevelSequencePlayer(Homeless, NewSequence(Rate32, 0, 32), {}, Out), nullptr);
	EXPECT_EQ(Out, nullptr);
	EXPECT_EQ(MovieSceneWarnings({"has no world"}), 1);

	FMovieSceneSequencePlaybackSettings Settings;
	Settings.bAutoPlay = true;
	// The fixture's world is already in play, so bAutoPlay takes effect within this call and the
	// player is playing when it returns.
	ULevelSequencePlayer* Player = ULevelSequencePlayer::CreateLevelSequencePlayer(World, NewSequence(Rate32, 0, 32, {}, "LS_Auto"), Settings, Out);
	ASSERT_TRUE(Player);
	ASSERT_TRUE(Out);
	EXPECT_EQ(Out->GetWorld(), World);
	EXPECT_EQ(Out->GetSequencePlayer(), Player);
	EXPECT_EQ(Player->GetSequenceActor(), Out);
	EXPECT_EQ(Player->GetSequenceName(), "LS_Auto");
	EXPECT_EQ(Player->GetSequenceName(true), "LS_Auto");
	EXPECT_TRUE(Player->IsPlaying());
	EXPECT_EQ(Player->GetPlaybackSettings().bAutoPlay, true);

	// The actor and its player survive a collection while the world holds them.
	CollectGarbage();
	EXPECT_TRUE(IsValid(Player));
	Tick(2);
	EXPECT_EQ(Frame(Player), 2);
}

TEST_F(FMovieSceneTest, PlacedActorAutoPlaysAtBeginPlay)
{
	FActorSpawnParameters Params;
	// A world of its own, since the fixture's has begun play and this test needs an actor that is
	// there beforehand.
	UWorld* Fresh = UWorld::CreateWorld(EWorldType::Game, false);
	ALevelSequenceActor* Actor = Fresh->SpawnActor<ALevelSequenceActor>(Params);
	ASSERT_TRUE(Actor);
	// The asset and settings are set after the spawn, when the actor already has its player. They
	// must still count once play begins.
	Actor->LevelSequenceAsset = NewSequence(Rate32, 0, 32, {}, "LS_Placed");
	Actor->PlaybackSettings.bAutoPlay = true;
	EXPECT_FALSE(Actor->GetSequencePlayer()->IsPlaying());
	Fresh->BeginPlay();
	EXPECT_TRUE(Actor->GetSequencePlayer()->IsPlaying());
	Fresh->Tick(LEVELTICK_All, 1.0f / 32.0f);
	EXPECT_EQ(Frame(Actor->GetSequencePlayer()), 1);
	// Ending play stops it.
	Fresh->EndPlay(EEndPlayReason::Quit);
	EXPECT_FALSE(Actor->GetSequencePlayer()->IsPlaying());
	// Once unrooted, this world is left for the collection in the fixture's TearDown.
	Fresh->CleanupWorld();
	Fresh->MarkWorldAsGarbage();
	Fresh->RemoveFromRoot();
}
