#include "GameInstanceTestFixtures.h"
#include "Components/AudioComponent.h"
#include "Engine/World.h"
#include "EngineGlobals.h"
#include "LevelSequence.h"
#include "LevelSequencePlayer.h"
#include "Quartz/QuartzClockHandle.h"
#include "quilvodeMusicActor.h"

namespace
{
// A native trigger callback that notes its name.
FSimpleDelegate NoteCallback(const char* What)
{
	return FSimpleDelegate::CreateLambda([What] { GGameInstanceTestLog.push_back(What); });
}

int32 CountOf(const std::vector<std::string>& Log, const std::string& What) { return (int32)std::count(Log.begin(), Log.end(), What); }

struct FMusicTime
{
	int32 Bar = -1, Beat = -1, Min = -1, Sec = -1;
	float Fraction = -1.0f;
};

FMusicTime MusicTime(UquilvaneGameInstance* GI)
{
	FMusicTime T;
	GI->GetMusicTime(T.Bar, T.Beat, T.Fraction, T.Min, T.Sec);
	return T;
}
}

class FGameInstanceMusicTest : public FGameInstanceTest
{
protected:
	// Boots, sets tempo and start bar as content would, and sets the music up.
	void BootWithMusic(float Tempo, int32 StartBar)
	{
		Boot();
		GI->MusicTempo = Tempo;
		GI->startMusicBar = StartBar;
		GI->InitMusic(FOnQuartzCommandEventBP());
		ASSERT_TRUE(GI->bMusicInit);
	}
	// Frames until the clock has delivered its beat at clock bar and beat.
	bool RunToClockBeat(int32 Bar, int32 Beat, int32 MaxFrames = 600)
	{
		return FramesUntil([&] {
			for (const nlohmann::json& B : TraceNamed("Beat"))
				if (B["bar"] == Bar && B["beat"] == Beat) return true;
			return false;
		}, MaxFrames);
	}
};

// The sound starts startMusicBar bars in, computed in single precision with
// the bar length first; triggers and GetMusicTime see the clock's bar plus
// startMusicBar; the trigger fires in the frame that delivers its beat, which
// lies on the beat's exact sample.
TEST_F(FGameInstanceMusicTest, StartOffsetAndBarShiftFollowTheClock)
{
	struct FCase
	{
		float Tempo;
		int32 StartBar;
		float ExpectedOffset;
		int32 TriggerBar, TriggerBeat; // music bar and beat
		int32 ClockBar, ClockBeat;     // what the clock reports then
	};
	const FCase Cases[] = {
		{100.0f, 7, 16.800001f, 8, 1, 1, 1},
		{120.0f, 0, 0.0f, 1, 3, 1, 3},
		{120.0f, 10, 20.0f, 12, 1, 2, 1},
		{133.7f, 2, 240.0f / 133.7f * 2.0f, 4, 2, 2, 2},
		// The clock keeps its own tempo when given none; the sound then starts at its beginning.
		{0.0f, 5, 0.0f, 6, 2, 1, 2},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << "tempo " << C.Tempo << ", start bar " << C.StartBar);
		BootWithMusic(C.Tempo, C.StartBar);
		struct FFired
		{
			int32 Count = 0;
			FMusicTime Time;
			int64 Sample = 0;
			uint64 Frame = 0;
		} Fired;
		UquilvaneGameInstance* Instance = GI;
		GI->CreateMusicTrigger(FSimpleDelegate::CreateLambda([&Fired, Instance] {
			++Fired.Count;
			Fired.Time = MusicTime(Instance);
			Fired.Sample = AudioSample();
			Fired.Frame = GFrameCounter;
		}), C.TriggerBar, C.TriggerBeat, true);
		GI->PlayMusic(FOnQuartzCommandEventBP());
		EXPECT_TRUE(GI->bMusicPlaying);
		ASSERT_TRUE(RunToClockBeat(C.ClockBar, C.ClockBeat + 1 > 4 ? 1 : C.ClockBeat + 1));

		const auto Plays = TraceNamed("SoundPlay");
		ASSERT_EQ(Plays.size(), 1u);
		EXPECT_EQ(Plays[0]["startTime"].get<float>(), C.ExpectedOffset);
		if (C.Tempo == 100.0f)
		{
			// 240 x 7 first would give 16.799999.
			EXPECT_NE(Plays[0]["startTime"].get<float>(), 240.0f * 7.0f / 100.0f);
		}

		ASSERT_EQ(Fired.Count, 1);
		EXPECT_EQ(Fired.Time.Bar, C.TriggerBar);
		EXPECT_EQ(Fired.Time.Beat, C.TriggerBeat);
		// The beat's sample from the clock's start, and the frame that delivered it.
		const auto Starts = TraceNamed("ClockStarted");
		ASSERT_EQ(Starts.size(), 1u);
		const double Bpm = C.Tempo > 0.0f ? C.Tempo : 120.0;
		const int64 K = (C.ClockBar - 1) * 4 + (C.ClockBeat - 1);
		const int64 BeatSample = Starts[0]["sample"].get<int64>() + (int64)(K * SampleRate() * 60000 / (int64)std::llround(Bpm * 1000.0));
		nlohmann::json Beat;
		for (const nlohmann::json& B : TraceNamed("Beat"))
			if (B["bar"] == C.ClockBar && B["beat"] == C.ClockBeat) Beat = B;
		ASSERT_FALSE(Beat.is_null());
		EXPECT_EQ(Beat["sample"].get<int64>(), BeatSample);
		EXPECT_EQ(Beat["frame"].get<uint64>(), Fired.Frame);
		// The first frame whose audio has passed the beat.
		EXPECT_GT(Fired.Sample, BeatSample);
		EXPECT_LE(Fired.Sample, BeatSample + SampleRate() / 60);
	}
}

// A second InitMusic after a complete one: no second clock, component,
// tempo command or beat subscription (a repeating trigger fires once per beat).
TEST_F(FGameInstanceMusicTest, SecondInitMusicAfterACompleteOneDoesNothing)
{
	Boot();
	FOnQuartzCommandEventBP First, Second;
	UGameInstanceTestProbe* SecondProbe = NewObject<UGameInstanceTestProbe>(GI);
	First.BindUFunction(Probe, FName("OnCommand"));
	Second.BindUFunction(SecondProbe, FName("OnCommand"));
	GI->InitMusic(First);
	ASSERT_TRUE(GI->bMusicInit);
	UAudioComponent* Component = GI->GetMusicComponent();
	UQuartzClockHandle* Clock = GI->GetClockHandle();
	Frames(2);
	EXPECT_FALSE(Probe->Commands.empty()); // the tempo command's events
	GI->InitMusic(Second);
	EXPECT_EQ(GI->GetMusicComponent(), Component);
	EXPECT_EQ(GI->GetClockHandle(), Clock);
	GI->CreateMusicTrigger(NoteCallback("beat"), 1, 2, false);
	GI->PlayMusic(FOnQuartzCommandEventBP());
	ASSERT_TRUE(RunToClockBeat(1, 4));
	EXPECT_EQ(CountOf(GGameInstanceTestLog, "beat"), 1);
	EXPECT_EQ(TraceNamed("ClockCreated").size(), 1u);
	EXPECT_TRUE(SecondProbe->Commands.empty());
}

// Without music the clock is made and takes triggers, but the music is not
// set up and does not play; a later InitMusic with music completes.
TEST_F(FGameInstanceMusicTest, InitMusicWithoutMusicKeepsTheClockAndTakesTriggers)
{
	Boot();
	// Before any clock both forms drop the trigger.
	FMusicTriggerEventBP Script;
	Script.BindUFunction(GI, FName("OnScriptA"));
	GI->CreateMusicTrigger(Script, 1, 1, true);
	GI->CreateMusicTrigger(NoteCallback("early"), 1, 1, true);
	EXPECT_EQ(GI->GetMusicTriggers().Num(), 0);
	GI->SubscribeToBeat(FOnQuartzMetronomeEventBP());
	EXPECT_EQ(GI->GetClockHandle(), nullptr);

	const char* NoMusic[] = {"", "/Game/Audio/NoSuch.NoSuch", "/quilvane/Input/IA_quilvane_escdemo.IA_quilvane_escdemo"};
	for (const char* Path : NoMusic)
	{
		SCOPED_TRACE(Path);
		GI->DemoMusic = TSoftObjectPtr<USoundBase>(FSoftObjectPath(Path));
		GI->InitMusic(FOnQuartzCommandEventBP());
		EXPECT_NE(GI->GetClockHandle(), nullptr);
		EXPECT_FALSE(GI->bMusicInit);
		EXPECT_EQ(GI->GetMusicComponent(), nullptr);
		GI->PlayMusic(FOnQuartzCommandEventBP());
		EXPECT_FALSE(GI->bMusicPlaying);
		EXPECT_FALSE(GI->GetClockHandle()->IsClockRunning(GI));
	}
	EXPECT_EQ(TraceNamed("ClockCreated").size(), 1u);
	GI->CreateMusicTrigger(Script, 1, 1, true);
	GI->CreateMusicTrigger(NoteCallback("kept"), 1, 1, true);
	EXPECT_EQ(GI->GetMusicTriggers().Num(), 2);

	GI->DemoMusic = TSoftObjectPtr<USoundBase>(FSoftObjectPath("/Game/Audio/Music.Music"));
	GI->InitMusic(FOnQuartzCommandEventBP());
	EXPECT_TRUE(GI->bMusicInit);
	ASSERT_NE(GI->GetMusicComponent(), nullptr);
	GI->PlayMusic(FOnQuartzCommandEventBP());
	ASSERT_TRUE(RunToClockBeat(1, 2));
	EXPECT_EQ(GGameInstanceTestLog, (std::vector<std::string>{"S1", "kept"}));
}

// Once and repeating triggers over two runs of the clock (StopMusic keeps the
// triggers and the subscription; content starts the clock again), and
// triggers whose beat the clock never reports.
TEST_F(FGameInstanceMusicTest, OnceAndRepeatingTriggersAndBeatsNeverReported)
{
	BootWithMusic(120.0f, 3);
	struct FTrigger
	{
		const char* Name;
		int32 Bar, Beat;
		bool bOnce;
		int32 ExpectedFires;
	};
	const FTrigger Triggers[] = {
		{"once", 4, 2, true, 1},
		{"repeating", 4, 2, false, 2},
		{"below the first bar", 3, 1, false, 0}, // clock bar 0 is never reported
		{"beat 5 of 4", 4, 5, false, 0},
	};
	for (const FTrigger& T : Triggers) GI->CreateMusicTrigger(NoteCallback(T.Name), T.Bar, T.Beat, T.bOnce);
	GI->PlayMusic(FOnQuartzCommandEventBP());
	ASSERT_TRUE(RunToClockBeat(2, 1));

	GI->StopMusic();
	EXPECT_FALSE(GI->bMusicInit);
	EXPECT_FALSE(GI->bMusicPlaying);
	Frames(2); // the audio stops the clock, the next frame hears it
	EXPECT_EQ(TraceNamed("ClockStopped").size(), 1u);
	EXPECT_EQ(TraceNamed("SoundStop").size(), 1u);
	EXPECT_EQ(GI->GetMusicTriggers().Num(), 4);
	UQuartzClockHandle* Handle = GI->GetClockHandle();
	Trace.clear();
	Handle->StartClock(GI, Handle);
	ASSERT_TRUE(RunToClockBeat(2, 1));

	for (const FTrigger& T : Triggers) EXPECT_EQ(CountOf(GGameInstanceTestLog, T.Name), T.ExpectedFires) << T.Name;
	EXPECT_TRUE(GI->GetMusicTriggers()[0].bTriggered);
	EXPECT_TRUE(GI->GetMusicTriggers()[1].bTriggered);
	EXPECT_FALSE(GI->GetMusicTriggers()[2].bTriggered);
}

// Triggers on one beat fire in the order added, each script event before its
// native callback; a trigger added by a callback waits for the next beat; a
// script event whose function is missing is skipped and its callback still runs.
TEST_F(FGameInstanceMusicTest, TriggersOnOneBeatFireInOrderAndLateOnesWait)
{
	BootWithMusic(120.0f, 0);
	UquilvaneGameInstance* Instance = GI;
	GI->CreateMusicTrigger(NoteCallback("N1"), 1, 2, true);
	SetTriggerScriptEvent(0, "OnScriptA");
	FMusicTriggerEventBP ScriptB;
	ScriptB.BindUFunction(GI, FName("OnScriptB"));
	GI->CreateMusicTrigger(ScriptB, 1, 2, true);
	GI->CreateMusicTrigger(FSimpleDelegate::CreateLambda([Instance] {
		GGameInstanceTestLog.push_back("N3");
		Instance->CreateMusicTrigger(NoteCallback("late same beat"), 1, 2, false);
		Instance->CreateMusicTrigger(NoteCallback("late next beat"), 1, 3, false);
	}), 1, 2, true);
	GI->CreateMusicTrigger(NoteCallback("N4"), 1, 2, true);
	SetTriggerScriptEvent(3, "NoSuchEvent");

	GI->PlayMusic(FOnQuartzCommandEventBP());
	ASSERT_TRUE(RunToClockBeat(2, 1));
	EXPECT_EQ(GGameInstanceTestLog, (std::vector<std::string>{"S1", "N1", "S2", "N3", "N4", "late next beat"}));
	EXPECT_EQ(GI->GetMusicTriggers().Num(), 6);
}

// GetMusicTime: all zero without a clock; then the clock's position plus
// startMusicBar, and whole seconds split into minutes and seconds.
TEST_F(FGameInstanceMusicTest, GetMusicTimeSplitsTheClockSeconds)
{
	Boot();
	const FMusicTime None = MusicTime(GI);
	EXPECT_EQ(std::make_tuple(None.Bar, None.Beat, None.Fraction, None.Min, None.Sec), std::make_tuple(0, 0, 0.0f, 0, 0));
	GI->startMusicBar = 2;
	GI->InitMusic(FOnQuartzCommandEventBP());
	GI->PlayMusic(FOnQuartzCommandEventBP());
	struct FCase
	{
		int32 Frame; // at 60 fps from the clock's start
		int32 Min, Sec, Bar, Beat;
	};
	const FCase Cases[] = {
		{30, 0, 0, 3, 2},      // 0.5 s: beat 2
		{3594, 0, 59, 32, 4},  // 59.9 s: beat 119.8
		{3600, 1, 0, 33, 1},   // 60.0 s
		{7554, 2, 5, 65, 4},   // 125.9 s: beat 251.8
	};
	int32 Frame = 0;
	for (const FCase& C : Cases)
	{
		Frames(C.Frame - Frame);
		Frame = C.Frame;
		SCOPED_TRACE(testing::Message() << "frame " << C.Frame);
		const FMusicTime T = MusicTime(GI);
		EXPECT_EQ(T.Min, C.Min);
		EXPECT_EQ(T.Sec, C.Sec);
		EXPECT_EQ(T.Bar, C.Bar);
		EXPECT_EQ(T.Beat, C.Beat);
	}
	EXPECT_NEAR(MusicTime(GI).Fraction, 0.8f, 1e-3f);
}

// StopMusic acts only while the music plays.
TEST_F(FGameInstanceMusicTest, StopMusicWhenNotPlayingChangesNothing)
{
	Boot();
	GI->StopMusic();
	GI->InitMusic(FOnQuartzCommandEventBP());
	ASSERT_TRUE(GI->bMusicInit);
	GI->StopMusic();
	Frames(2);
	EXPECT_TRUE(GI->bMusicInit);
	EXPECT_FALSE(GI->bMusicPlaying);
	EXPECT_NE(GI->GetMusicComponent(), nullptr);
	EXPECT_TRUE(TraceNamed("ClockStopped").empty());
	EXPECT_TRUE(TraceNamed("SoundStop").empty());
	GI->PlayMusic(FOnQuartzCommandEventBP());
	EXPECT_TRUE(GI->bMusicPlaying);
}

// TogglePause twice: the sequence player, the clock and the sound pause and
// resume once each, and the beat count holds while paused.
TEST_F(FGameInstanceMusicTest, TogglePauseTwicePausesAndResumesEverything)
{
	BootWithMusic(120.0f, 0);
	ULevelSequence* Sequence = NewObject<ULevelSequence>(GI, ULevelSequence::StaticClass(), FName("LS_Pause"));
	Sequence->DisplayRate = FFrameRate(30, 1);
	Sequence->PlaybackEnd = 3000;
	GI->TriggerLevelSequence(Sequence, false, false);
	GI->PlayMusic(FOnQuartzCommandEventBP());
	ASSERT_TRUE(RunToClockBeat(1, 2));

	GI->TogglePause();
	EXPECT_TRUE(GI->bPaused);
	EXPECT_TRUE(GI->GetSequencePlayer()->IsPaused());
	EXPECT_TRUE(GI->GetMusicComponent()->IsPaused());
	const size_t Beats = TraceNamed("Beat").size();
	const FMusicTime Before = MusicTime(GI);
	Frames(90);
	EXPECT_EQ(TraceNamed("Beat").size(), Beats);
	EXPECT_EQ(MusicTime(GI).Beat, Before.Beat);
	EXPECT_FLOAT_EQ(MusicTime(GI).Fraction, Before.Fraction);

	GI->TogglePause();
	EXPECT_FALSE(GI->bPaused);
	EXPECT_TRUE(GI->GetSequencePlayer()->IsPlaying());
	EXPECT_FALSE(GI->GetMusicComponent()->IsPaused());
	ASSERT_TRUE(RunToClockBeat(1, 3));
	EXPECT_EQ(TraceNamed("ClockPaused").size(), 1u);
	EXPECT_EQ(TraceNamed("ClockStarted").size(), 2u); // PlayMusic's, then the resume
	EXPECT_EQ(TraceNamed("SoundPause").size(), 2u);
	EXPECT_EQ(TraceNamed("SequencePause").size(), 1u);
}

// TogglePause looks at no music state: resuming starts a clock that was never played.
TEST_F(FGameInstanceMusicTest, TogglePauseStartsAClockThatNeverPlayed)
{
	Boot();
	GI->DemoMusic.Reset();
	GI->InitMusic(FOnQuartzCommandEventBP());
	ASSERT_NE(GI->GetClockHandle(), nullptr);
	GI->TogglePause();
	GI->TogglePause();
	Frames(1);
	EXPECT_FALSE(GI->bPaused);
	EXPECT_TRUE(GI->GetClockHandle()->IsClockRunning(GI));
}

// Init from content while the music plays: state and triggers reset, clock and sound run on.
TEST_F(FGameInstanceMusicTest, InitWhileTheMusicPlaysResetsStateOnly)
{
	BootWithMusic(120.0f, 0);
	GI->CreateMusicTrigger(NoteCallback("dropped"), 1, 3, false);
	GI->PlayMusic(FOnQuartzCommandEventBP());
	ASSERT_TRUE(RunToClockBeat(1, 2));
	GI->bPaused = true;
	ASSERT_TRUE(GI->CallFunctionByName(FName("Init")));
	EXPECT_FALSE(GI->bMusicInit);
	EXPECT_FALSE(GI->bMusicPlaying);
	EXPECT_FALSE(GI->bPaused);
	EXPECT_EQ(GI->GetMusicTriggers().Num(), 0);
	ASSERT_TRUE(RunToClockBeat(2, 1));
	EXPECT_TRUE(GI->GetClockHandle()->IsClockRunning(GI));
	EXPECT_TRUE(GI->GetMusicComponent()->IsPlaying());
	EXPECT_EQ(CountOf(GGameInstanceTestLog, "dropped"), 0);
	EXPECT_TRUE(TraceNamed("SoundStop").empty());
}

// Init from a trigger's callback ends that beat's dispatch: the released
// triggers and those added after the reset wait.
TEST_F(FGameInstanceMusicTest, InitDuringDispatchEndsTheVisit)
{
	BootWithMusic(120.0f, 0);
	UquilvaneGameInstance* Instance = GI;
	GI->CreateMusicTrigger(FSimpleDelegate::CreateLambda([Instance] {
		GGameInstanceTestLog.push_back("reset");
		Instance->Init();
		Instance->CreateMusicTrigger(NoteCallback("after reset"), 1, 2, true);
		Instance->CreateMusicTrigger(NoteCallback("after reset"), 1, 2, true);
	}), 1, 2, true);
	GI->CreateMusicTrigger(NoteCallback("released"), 1, 2, true);
	GI->PlayMusic(FOnQuartzCommandEventBP());
	ASSERT_TRUE(RunToClockBeat(1, 4));
	EXPECT_EQ(GGameInstanceTestLog, std::vector<std::string>{"reset"});
	EXPECT_EQ(GI->GetMusicTriggers().Num(), 2);
}

// The music actor starts clock and music at its begin-play, and with a game
// instance of another class does only the base work.
TEST_F(FGameInstanceMusicTest, MusicActorStartsTheMusicOnlyWithTheFrameworkGameInstance)
{
	for (const bool bFramework : {true, false})
	{
		SCOPED_TRACE(bFramework ? "framework game instance" : "engine game instance");
		FBootOptions Options;
		Options.bFrameworkGameInstance = bFramework;
		Options.Map = "/Game/Maps/L_Music";
		Boot(Options);
		AquilvodeMusicActor* Actor = FindObject<AquilvodeMusicActor>(nullptr, TEXT("/Game/Maps/L_Music.L_Music:PersistentLevel.Music"));
		ASSERT_NE(Actor, nullptr);
		EXPECT_TRUE(Actor->HasActorBegunPlay());
		Frames(2);
		EXPECT_EQ(TraceNamed("ClockCreated").size(), bFramework ? 1u : 0u);
		EXPECT_EQ(TraceNamed("ClockStarted").size(), bFramework ? 1u : 0u);
		EXPECT_EQ(TraceNamed("SoundPlay").size(), bFramework ? 1u : 0u);
		if (bFramework)
		{
			EXPECT_TRUE(GI->bMusicInit);
			EXPECT_TRUE(GI->bMusicPlaying);
			Actor->SetMusic(TSoftObjectPtr<USoundBase>(FSoftObjectPath("/Game/Audio/Other.Other")));
			EXPECT_EQ(GI->DemoMusic.ToString(), FString("/Game/Audio/Other.Other"));
			EXPECT_TRUE(GI->GetMusicComponent()->IsPlaying());
		}
	}
}
