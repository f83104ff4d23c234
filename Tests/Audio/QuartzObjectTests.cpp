#include "AudioObjectFixtures.h"

using AudioTest::BeatSample;

namespace
{
const FName ClockName("Democlock");

// Device frame (1-based, 800 samples each) in which the game thread first sees a beat at Sample.
int64 DeliveryFrame(int64 Sample) { return Sample / 800 + 2; }
}

class MetronomeTest : public FAudioObjectTest, public ::testing::WithParamInterface<float>
{
};

// Every beat reaches the subscribed function by name, once, on the game
// thread, in the first frame after the audio passed it, numbered from bar 1 beat 1.
TEST_P(MetronomeTest, CallsTheSubscribedFunctionOncePerBeatInTheFrameAfterIt)
{
	const float Bpm = GetParam();
	UQuartzClockHandle* Clock = MakeClock(ClockName, Bpm);
	ASSERT_TRUE(Clock);
	Clock->SubscribeToQuantizationEvent(World, EQuartzCommandQuantization::Beat, Listener->BeatDelegate(), Out);
	EXPECT_EQ(Out, Clock);
	Clock->StartClock(World, Out); // starts at sample 0, the first frame's first sample
	Frames(900);                   // 15 s

	const int64 MilliBpm = (int64)std::llround(Bpm * 1000.0);
	const int64 Rendered = 900 * 800;
	std::vector<int64> Expected;
	for (int64 K = 0; BeatSample(0, K, 48000, MilliBpm) < Rendered - 800; ++K) Expected.push_back(K);
	// The last frame's beats are still waiting for the next frame.
	ASSERT_GE(Listener->Beats.size(), Expected.size());
	ASSERT_LE(Listener->Beats.size(), Expected.size() + 1);
	for (size_t K = 0; K < Listener->Beats.size(); ++K)
	{
		const UAudioTestListener::FBeat& B = Listener->Beats[K];
		SCOPED_TRACE(::testing::Message() << "beat " << K);
		EXPECT_EQ(B.Clock, ClockName);
		EXPECT_EQ(B.Quantization, EQuartzCommandQuantization::Beat);
		EXPECT_EQ(B.Bars, (int32)K / 4 + 1);
		EXPECT_EQ(B.Beat, (int32)K % 4 + 1);
		EXPECT_EQ(B.Fraction, 0.0f);
		EXPECT_EQ(B.Frame, DeliveryFrame(BeatSample(0, (int64)K, 48000, MilliBpm)));
		EXPECT_EQ(B.Thread, std::this_thread::get_id());
	}

	// The trace has each beat with its exact sample, and every line the device position of its frame.
	const std::vector<nlohmann::json> Beats = TraceNamed("Beat");
	ASSERT_EQ(Beats.size(), Listener->Beats.size());
	for (size_t K = 0; K < Beats.size(); ++K)
	{
		EXPECT_EQ(Beats[K]["clock"], "Democlock");
		EXPECT_EQ(Beats[K]["sample"].get<int64>(), BeatSample(0, (int64)K, 48000, MilliBpm));
		EXPECT_EQ(Beats[K]["audio"].get<int64>(), (DeliveryFrame(Beats[K]["sample"].get<int64>()) - 1) * 800);
	}
	ASSERT_EQ(TraceNamed("ClockCreated").size(), 1u);
	ASSERT_EQ(TraceNamed("ClockStarted").size(), 1u);
	EXPECT_EQ(TraceNamed("ClockStarted")[0]["sample"], 0);
}

INSTANTIATE_TEST_SUITE_P(Tempos, MetronomeTest, ::testing::Values(100.0f, 120.0f, 133.7f));

TEST_F(FAudioObjectTest, PauseAndResumeThroughTheHandleKeepTheCount)
{
	UQuartzClockHandle* Clock = MakeClock(ClockName, 120.0f); // a beat every 24000 samples, 30 frames
	Clock->SubscribeToQuantizationEvent(World, EQuartzCommandQuantization::Beat, Listener->BeatDelegate(), Out);
	Clock->StartClock(World, Out);
	Frames(100); // beats 0..3 rendered (0, 24000, 48000, 72000)
	Clock->PauseClock(World, Out); // takes effect at sample 80000
	Frames(1);
	const FQuartzTransportTimeStamp Paused = Clock->GetCurrentTimestamp(World);
	EXPECT_FALSE(Clock->IsClockRunning(World));
	Frames(45); // 36000 samples of pause
	EXPECT_EQ(Clock->GetCurrentTimestamp(World).Seconds, Paused.Seconds);
	EXPECT_EQ(Clock->GetCurrentTimestamp(World).BeatFraction, Paused.BeatFraction);
	const size_t BeatsBeforeResume = Listener->Beats.size();
	EXPECT_EQ(BeatsBeforeResume, 4u);
	Clock->StartClock(World, Out); // resumes at sample 116800
	Frames(100);

	// 80000 - 72000 = 8000 samples into beat 3 at the pause: beat 4 (bar 2, beat 1) is 16000 after the resume.
	const std::vector<nlohmann::json> Beats = TraceNamed("Beat");
	ASSERT_GE(Beats.size(), 6u);
	EXPECT_EQ(Beats[4]["sample"], 116800 + 16000);
	EXPECT_EQ(Beats[5]["sample"], 116800 + 16000 + 24000);
	for (size_t K = 0; K < Listener->Beats.size(); ++K)
	{
		EXPECT_EQ(Listener->Beats[K].Bars, (int32)K / 4 + 1) << K;
		EXPECT_EQ(Listener->Beats[K].Beat, (int32)K % 4 + 1) << K;
	}
	EXPECT_FLOAT_EQ(Paused.Seconds, 80000.0f / 48000.0f);
	EXPECT_EQ(Paused.Bars, 1);
	EXPECT_EQ(Paused.Beat, 4);
	ASSERT_EQ(TraceNamed("ClockPaused").size(), 1u);
	EXPECT_EQ(TraceNamed("ClockPaused")[0]["sample"], 80000);
	EXPECT_EQ(TraceNamed("ClockStarted").size(), 2u);
}

TEST_F(FAudioObjectTest, StopClockEndsTheBeatsAndResetsTheTimestamp)
{
	UQuartzClockHandle* Clock = MakeClock(ClockName, 120.0f);
	Clock->SubscribeToQuantizationEvent(World, EQuartzCommandQuantization::Bar, Listener->BeatDelegate(), Out);
	Clock->StartClock(World, Out);
	Frames(250); // bars at 0 and 96000 (frame 120), 192000 (frame 240)
	ASSERT_EQ(Listener->Beats.size(), 3u);
	EXPECT_EQ(Listener->Beats[2].Quantization, EQuartzCommandQuantization::Bar);
	EXPECT_EQ(Listener->Beats[2].Bars, 3);
	Clock->StopClock(World, true, Out);
	Frames(200);
	EXPECT_EQ(Listener->Beats.size(), 3u);
	EXPECT_TRUE(Clock->GetCurrentTimestamp(World).IsZero());
	EXPECT_EQ(TraceNamed("ClockStopped").size(), 1u);
}

TEST_F(FAudioObjectTest, SetBeatsPerMinuteReportsItsProgressByName)
{
	UQuartzClockHandle* Clock = MakeClock(ClockName, 120.0f);
	Clock->StartClock(World, Out);
	Frames(10);
	Clock->SetBeatsPerMinute(World, FQuartzQuantizationBoundary(EQuartzCommandQuantization::Bar), Listener->CommandDelegate(), Out, 90.0f);
	Frames(130); // the tempo changes on bar 2, sample 96000
	ASSERT_EQ(Listener->Commands.size(), 3u);
	EXPECT_EQ(Listener->Commands[0].Type, EQuartzCommandDelegateSubType::CommandOnQueued);
	EXPECT_EQ(Listener->Commands[1].Type, EQuartzCommandDelegateSubType::CommandOnAboutToStart);
	EXPECT_EQ(Listener->Commands[2].Type, EQuartzCommandDelegateSubType::CommandOnStarted);
	EXPECT_EQ(Listener->Commands[2].Name, ClockName);
	EXPECT_EQ(Listener->Commands[2].Frame, DeliveryFrame(96000));
	EXPECT_EQ(Clock->GetBeatsPerMinute(World), 90.0f);

	// A tempo the clock cannot take fails to queue, at once.
	Clock->SetBeatsPerMinute(World, FQuartzQuantizationBoundary{}, Listener->CommandDelegate(), Out, 0.0f);
	ASSERT_EQ(Listener->Commands.size(), 4u);
	EXPECT_EQ(Listener->Commands[3].Type, EQuartzCommandDelegateSubType::CommandOnFailedToQueue);
}

TEST_F(FAudioObjectTest, ASubscriptionWhoseTargetHasGoneIsDropped)
{
	UQuartzClockHandle* Clock = MakeClock(ClockName, 120.0f);
	UAudioTestListener* Gone = NewObject<UAudioTestListener>();
	Clock->SubscribeToQuantizationEvent(World, EQuartzCommandQuantization::Beat, Gone->BeatDelegate(), Out);
	Clock->SubscribeToQuantizationEvent(World, EQuartzCommandQuantization::Beat, Listener->BeatDelegate(), Out);
	Clock->StartClock(World, Out);
	Frames(40);
	ASSERT_EQ(Gone->Beats.size(), 2u);
	Gone->MarkAsGarbage();
	CollectGarbage();
	Frames(60);
	EXPECT_EQ(Listener->Beats.size(), 4u);
}

TEST_F(FAudioObjectTest, CreateNewClockFindsTheClockOfThatNameAndOnlyPersistentClocksOutliveTheirWorld)
{
	FQuartzClockSettings Three;
	Three.TimeSignature.NumBeats = 3;
	UQuartzClockHandle* A = Quartz->CreateNewClock(World, "Kept", Three);
	FQuartzClockSettings Four;
	Four.bIgnoreLevelChange = true;
	UQuartzClockHandle* Again = Quartz->CreateNewClock(World, "Kept", Four, false);
	EXPECT_EQ(Again, A);
	EXPECT_EQ(Device->GetClockManager().GetClockSettings("Kept")->TimeSignature.NumBeats, 3) << "existing settings kept";
	Quartz->CreateNewClock(World, "Kept", Four, true);
	EXPECT_EQ(Device->GetClockManager().GetClockSettings("Kept")->TimeSignature.NumBeats, 4) << "settings overridden";
	UQuartzClockHandle* Dropped = Quartz->CreateNewClock(World, "Dropped", FQuartzClockSettings{});
	ASSERT_TRUE(Dropped);
	EXPECT_EQ(Quartz->CreateNewClock(World, NAME_None, FQuartzClockSettings{}), nullptr);
	EXPECT_EQ(TraceNamed("ClockCreated").size(), 2u);

	// The world ends: the clock that ignores level changes lives on in the device.
	World->BeginTearingDown();
	World->CleanupWorld();
	EXPECT_TRUE(Device->GetClockManager().DoesClockExist("Kept"));
	EXPECT_FALSE(Device->GetClockManager().DoesClockExist("Dropped"));
	const int32 Errors = Log.Errors();
	Dropped->StartClock(World, Out); // the handle of a removed clock logs and does nothing
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"StartClock", "Dropped", "does not exist"}), 1);
	EXPECT_EQ(Log.Errors(), Errors);

	// The next world finds the kept clock by name.
	UWorld* Next = UWorld::CreateWorld(EWorldType::Game, false);
	UQuartzClockHandle* Found = UQuartzSubsystem::Get(Next)->CreateNewClock(Next, "Kept", FQuartzClockSettings{});
	ASSERT_TRUE(Found);
	EXPECT_EQ(Found->GetClockName(), FName("Kept"));
	EXPECT_EQ(Device->GetClockManager().GetClockSettings("Kept")->TimeSignature.NumBeats, 4);
	Next->BeginTearingDown();
	Next->CleanupWorld();
	Next->MarkWorldAsGarbage();
}

TEST_F(FAudioObjectTest, ClockFunctionsAreReflectedWithTheirParameterNames)
{
	const UClass* Handle = UQuartzClockHandle::StaticClass();
	EXPECT_EQ(Handle->Package, FName("/Script/AudioMixer"));
	UFunction* Subscribe = Handle->FindFunctionByName("SubscribeToQuantizationEvent");
	ASSERT_TRUE(Subscribe);
	TArray<FString> Names;
	for (FProperty* P : Subscribe->GetOwnProperties()) Names.Add(P->GetName());
	EXPECT_EQ(FString::Join(Names, ","), "WorldContextObject,InQuantizationBoundary,OnQuantizationEvent,ClockHandle");
	UFunction* Signature = FOnQuartzMetronomeEventBP::StaticSignature();
	Names.Empty();
	for (FProperty* P : Signature->GetOwnProperties()) Names.Add(P->GetName());
	EXPECT_EQ(FString::Join(Names, ","), "ClockName,QuantizationType,NumBars,Beat,BeatFraction");
	UEnum* Quantization = StaticEnum<EQuartzCommandQuantization>();
	ASSERT_TRUE(Quantization);
	EXPECT_EQ(Quantization->GetValueByNameString("Beat"), (int64)EQuartzCommandQuantization::Beat);
	EXPECT_EQ(Quantization->GetValueByNameString("None"), (int64)EQuartzCommandQuantization::None);
	EXPECT_EQ(sizeof(EQuartzCommandQuantization), 1u);
	EXPECT_TRUE(UQuartzSubsystem::StaticClass()->FindFunctionByName("CreateNewClock"));
}

TEST_F(FAudioObjectTest, SubscribingTheSameFunctionAgainKeepsOneSubscriber)
{
	UQuartzClockHandle* Clock = MakeClock(ClockName, 120.0f); // a beat every 30 frames
	Clock->SubscribeToQuantizationEvent(World, EQuartzCommandQuantization::Beat, Listener->BeatDelegate(), Out);
	Clock->SubscribeToQuantizationEvent(World, EQuartzCommandQuantization::Beat, Listener->BeatDelegate(), Out);
	Clock->StartClock(World, Out);
	Frames(100); // beats at frames 0, 30, 60, 90
	EXPECT_EQ(Listener->Beats.size(), 4u);
	// Another quantization of the same function is a subscription of its own.
	Clock->SubscribeToQuantizationEvent(World, EQuartzCommandQuantization::Bar, Listener->BeatDelegate(), Out);
	Frames(30); // beat 5 is also bar 2
	EXPECT_EQ(Listener->Beats.size(), 6u);
}
