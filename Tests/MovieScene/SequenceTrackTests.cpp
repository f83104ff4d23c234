/*
 * Checks what a playing sequence does to actors: it moves them, writes properties found by path,
 * puts old values back, switches cameras and raises events. Tests fill a sequence's track arrays
 * by hand, bind the tracks to actors by name and step the world, then compare the actor's state at
 * chosen frames with values worked out from the keys. Two further tests feed in faulty tracks,
 * which must be logged and skipped, and a sequence read from a JSON descriptor.
 */
#include "MovieSceneTestFixtures.h"
#include "Camera/CameraActor.h"
#include "Camera/CameraComponent.h"
#include "Engine/AssetLoader.h"
#include "Misc/PackageName.h"
#include "MovieSceneWorldSubsystem.h"
#include "TestTempDir.h"

namespace
{
// With 32 frames per second and key gaps of 8, 16 or 32 frames, the fractions between keys are
// exact in binary. That is what lets many checks below compare floats for equality.
const FFrameRate Rate32(32, 1);

// Rotations are given in the order pitch, yaw, roll, so FRotator(0, 90, 45) is a yaw of 90 and a
// roll of 45.
FMovieSceneTransformKey TransformKey(int32 Frame, FVector Location, FRotator Rotation, FVector Scale)
{
	FMovieSceneTransformKey K;
	K.Frame = Frame;
	K.Location = Location;
	K.Rotation = Rotation;
	K.Scale = Scale;
	return K;
}

// The tolerance is absolute and applied to each component by itself.
void ExpectVector(const FVector& V, const FVector& Expected, double Tolerance = 1e-9)
{
	EXPECT_NEAR(V.X, Expected.X, Tolerance);
	EXPECT_NEAR(V.Y, Expected.Y, Tolerance);
	EXPECT_NEAR(V.Z, Expected.Z, Tolerance);
}
}

TEST_F(FMovieSceneTest, TransformTrackInterpolatesLinearlyAndHoldsAfterTheLastKey)
{
	AMovieSceneTestActor* Cube = Spawn<AMovieSceneTestActor>("Cube");
	ULevelSequence* Sequence = NewSequence(Rate32, 0, 64, {"Cube"});
	// Written out of order: the keys are sorted by frame.
	Sequence->TransformTracks.Add({FName("Cube"),
	                               {TransformKey(20, FVector(100, 200, 0), FRotator(0, 90, 45), FVector(2, 2, 2)),
	                                TransformKey(10, FVector(100, 0, 0), FRotator(0, 90, 0), FVector(2, 2, 2)),
	                                TransformKey(4, FVector(0, 0, 0), FRotator(0, 0, 0), FVector(1, 1, 1))}});
	ULevelSequencePlayer* Player = MakePlayer(Sequence);

	struct FCase { int32 Frame; FVector Location; double Yaw; double Roll; double Scale; };
	// Frame 7 is halfway between the keys at 4 and 10, giving X 50, yaw 45 and scale 1.5. Frame 15
	// is halfway between 10 and 20, so Y is 100 and roll 22.5, while X, yaw and scale stay put
	// because both keys agree on them.
	const FCase Cases[] = {
		{0, FVector(0, 0, 0), 0, 0, 1},        // before the first key: its value
		{4, FVector(0, 0, 0), 0, 0, 1},
		{7, FVector(50, 0, 0), 45, 0, 1.5},
		{10, FVector(100, 0, 0), 90, 0, 2},
		{15, FVector(100, 100, 0), 90, 22.5, 2},
		{20, FVector(100, 200, 0), 90, 45, 2},
		{40, FVector(100, 200, 0), 90, 45, 2}, // held after the last key
	};
	Player->Play();
	int32 At = 0;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Frame);
		// Cases have to be in rising order, as the world is ticked by the difference. The first
		// ticks zero times and so sees what Play itself evaluated.
		Tick(C.Frame - At);
		At = C.Frame;
		ASSERT_EQ(Frame(Player), C.Frame);
		ExpectVector(Cube->GetActorLocation(), C.Location);
		EXPECT_NEAR(Cube->GetActorRotation().Yaw, C.Yaw, 1e-6);
		EXPECT_NEAR(Cube->GetActorRotation().Roll, C.Roll, 1e-6);
		ExpectVector(Cube->GetActorScale3D(), FVector(C.Scale, C.Scale, C.Scale));
	}
}

TEST_F(FMovieSceneTest, PropertyTracksWriteFloatVectorAndColourByPath)
{
	AMovieSceneTestActor* Lamp = Spawn<AMovieSceneTestActor>("Lamp");
	ULevelSequence* Sequence = NewSequence(Rate32, 0, 64, {"Lamp"});
	const FName L("Lamp");
	Sequence->FloatTracks.Add({L, "Intensity", {{0, 1.0f}, {8, 3.0f}}});
	// Exposure is a double, which a float track may write as well.
	Sequence->FloatTracks.Add({L, "Exposure", {{0, 0.0f}, {16, 4.0f}}});
	// This path leads through an object pointer to the component; the next one leads into a
	// structure held by value.
	Sequence->FloatTracks.Add({L, "LightComponent.Intensity", {{0, 10.0f}, {8, 20.0f}}});
	Sequence->FloatTracks.Add({L, "Look.Bloom", {{4, 2.0f}, {12, 6.0f}}});
	Sequence->VectorTracks.Add({L, "Offset", {{0, FVector(0, 0, 0)}, {8, FVector(8, 16, -8)}}});
	Sequence->ColorTracks.Add({L, "Color", {{0, FLinearColor(0, 0, 0, 1)}, {8, FLinearColor(1, 0.5f, 0.25f, 1)}}});
	Sequence->ColorTracks.Add({L, "Look.Tint", {{0, FLinearColor(1, 1, 1, 1)}, {8, FLinearColor(0, 0, 0, 0)}}});
	ULevelSequencePlayer* Player = MakePlayer(Sequence);

	struct FCase { int32 Frame; float Intensity; double Exposure; float LightIntensity; float Bloom; double OffsetY; float Green; float TintAlpha; };
	// At frame 4, Intensity is 1 + 2 * 4/8 = 2, Exposure 4 * 4/16 = 1 and the light 10 + 10 * 4/8
	// = 15. Look.Bloom has its first key at 4, so it already reads 2 at frame 0 although the actor
	// starts it at 0. At 8 it is halfway to 6, which is 4.
	const FCase Cases[] = {
		{0, 1.0f, 0.0, 10.0f, 2.0f, 0.0, 0.0f, 1.0f},
		{4, 2.0f, 1.0, 15.0f, 2.0f, 8.0, 0.25f, 0.5f},
		{8, 3.0f, 2.0, 20.0f, 4.0f, 16.0, 0.5f, 0.0f},
		{12, 3.0f, 3.0, 20.0f, 6.0f, 16.0, 0.5f, 0.0f},
	};
	Player->Play();
	int32 At = 0;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Frame);
		Tick(C.Frame - At);
		At = C.Frame;
		EXPECT_EQ(Lamp->Intensity, C.Intensity);
		EXPECT_EQ(Lamp->Exposure, C.Exposure);
		EXPECT_EQ(Lamp->LightComponent->Intensity, C.LightIntensity);
		EXPECT_EQ(Lamp->Look.Bloom, C.Bloom);
		EXPECT_EQ(Lamp->Offset.Y, C.OffsetY);
		// The key has Y 16 and Z -8, so Z is minus half of Y at each frame in between.
		EXPECT_EQ(Lamp->Offset.Z, -C.OffsetY / 2);
		EXPECT_EQ(Lamp->Color.G, C.Green);
		EXPECT_EQ(Lamp->Color.A, 1.0f);
		EXPECT_EQ(Lamp->Look.Tint.A, C.TintAlpha);
	}
	// A path that failed to resolve would have left a warning.
	EXPECT_EQ(MovieSceneWarnings(), 0);
}

TEST_F(FMovieSceneTest, SequenceEvaluatesAfterTheActorsTick)
{
	AMovieSceneTestActor* Lamp = Spawn<AMovieSceneTestActor>("Lamp");
	// The actor writes 100 in its own tick. If the sequence were evaluated first, 100 would be
	// left at the end of the frame instead of 5.
	Lamp->TickIntensity = 100.0f;
	ULevelSequence* Sequence = NewSequence(Rate32, 0, 64, {"Lamp"});
	Sequence->FloatTracks.Add({FName("Lamp"), "Intensity", {{0, 5.0f}}});
	MakePlayer(Sequence)->Play();
	Tick(2);
	EXPECT_EQ(Lamp->Intensity, 5.0f);
}

// A stop and a finish are to restore what the actor had before Play, both for a property and for
// its transform, unless ForceKeepState is set. None behaves like ForceRestoreState here.
TEST_F(FMovieSceneTest, StopAndFinishPutValuesBackUnlessKept)
{
	struct FCase { EMovieSceneCompletionModeOverride Mode; bool bRestored; };
	int32 N = 0;
	for (FCase C : {FCase{EMovieSceneCompletionModeOverride::None, true}, FCase{EMovieSceneCompletionModeOverride::ForceKeepState, false},
	                FCase{EMovieSceneCompletionModeOverride::ForceRestoreState, true}})
	{
		SCOPED_TRACE((int)C.Mode);
		// A lamp and a sequence per case, so that values kept by one case cannot leak into the
		// next.
		const std::string Name = "Lamp" + std::to_string(N++);
		AMovieSceneTestActor* Lamp = Spawn<AMovieSceneTestActor>(Name.c_str());
		Lamp->Intensity = 7.0f;
		Lamp->SetActorLocation(FVector(1, 2, 3));
		ULevelSequence* Sequence = NewSequence(Rate32, 0, 32, {Name.c_str()}, ("LS_" + Name).c_str());
		Sequence->FloatTracks.Add({FName(Name.c_str()), "Intensity", {{0, 1.0f}, {32, 33.0f}}});
		Sequence->TransformTracks.Add({FName(Name.c_str()), {TransformKey(0, FVector(10, 0, 0), FRotator(0, 0, 0), FVector(1, 1, 1))}});
		FMovieSceneSequencePlaybackSettings Settings;
		Settings.FinishCompletionStateOverride = C.Mode;
		ULevelSequencePlayer* Player = MakePlayer(Sequence, Settings);
		Player->Play();
		Tick(4);
		// 1 + 32 * 4/32 = 5, the value that a kept state leaves behind after the stop.
		EXPECT_EQ(Lamp->Intensity, 5.0f);
		Player->Stop();
		EXPECT_EQ(Lamp->Intensity, C.bRestored ? 7.0f : 5.0f);
		ExpectVector(Lamp->GetActorLocation(), C.bRestored ? FVector(1, 2, 3) : FVector(10, 0, 0));
		// Finishing does the same with the values of the last frame.
		Lamp->Intensity = 7.0f;
		// Playing again takes a new record of the old values. The 7 just written is what the
		// finish must bring back.
		Player->Play();
		Tick(32);
		ASSERT_FALSE(Player->IsPlaying());
		// When kept, the value is that of a position just short of the end, hence the tolerance
		// around 33.
		if (C.bRestored) EXPECT_EQ(Lamp->Intensity, 7.0f);
		else EXPECT_NEAR(Lamp->Intensity, 33.0f, 1e-4f);
	}
}

TEST_F(FMovieSceneTest, CameraCutsSwitchTheActiveCamera)
{
	ACameraActor* CamA = Spawn<ACameraActor>("CamA");
	ACameraActor* CamB = Spawn<ACameraActor>("CamB");
	ULevelSequence* Sequence = NewSequence(Rate32, 0, 64, {"CamA", "CamB"});
	// Cuts are written out of order and cover their start but not their end: CamA has frames 0 to
	// 9, CamB has 10 to 19.
	Sequence->CameraCuts.Add({10, 20, FName("CamB")});
	Sequence->CameraCuts.Add({0, 10, FName("CamA")});
	ULevelSequencePlayer* Player = MakePlayer(Sequence);
	UMovieSceneWorldSubsystem* Subsystem = World->GetSubsystem<UMovieSceneWorldSubsystem>();
	ASSERT_TRUE(Subsystem);
	// Before Play no cut has been evaluated.
	EXPECT_EQ(Player->GetActiveCameraComponent(), nullptr);

	Player->Play();
	// Play evaluates frame 0 at once, so the camera is there before the first tick.
	EXPECT_EQ(Player->GetActiveCameraComponent(), CamA->GetCameraComponent());
	Tick(9);
	EXPECT_EQ(Player->GetActiveCameraComponent(), CamA->GetCameraComponent());
	EXPECT_EQ(Subsystem->GetActiveCameraComponent(), CamA->GetCameraComponent());
	Tick(1);
	EXPECT_EQ(Player->GetActiveCameraComponent(), CamB->GetCameraComponent());
	EXPECT_EQ(Subsystem->GetActiveCameraComponent(), CamB->GetCameraComponent());
	// After the last cut the view is free again.
	Tick(10);
	EXPECT_EQ(Player->GetActiveCameraComponent(), nullptr);
	EXPECT_EQ(Subsystem->GetActiveCameraComponent(), nullptr);

	// Starting again brings the first cut back, and stopping must free the view in the subsystem
	// as well as in the player.
	Player->Stop();
	Player->Play();
	EXPECT_EQ(Subsystem->GetActiveCameraComponent(), CamA->GetCameraComponent());
	Player->Stop();
	EXPECT_EQ(Player->GetActiveCameraComponent(), nullptr);
	EXPECT_EQ(Subsystem->GetActiveCameraComponent(), nullptr);

	FMovieSceneSequencePlaybackSettings NoCuts;
	NoCuts.bDisableCameraCuts = true;
	ULevelSequence* Uncut = NewSequence(Rate32, 0, 64, {"CamA"}, "LS_Uncut");
	// The cut spans the whole range, so a missing camera can be put down to the setting alone.
	Uncut->CameraCuts.Add({0, 64, FName("CamA")});
	ULevelSequencePlayer* UncutPlayer = MakePlayer(Uncut, NoCuts);
	UncutPlayer->Play();
	Tick(1);
	EXPECT_EQ(UncutPlayer->GetActiveCameraComponent(), nullptr);
	EXPECT_EQ(Subsystem->GetActiveCameraComponent(), nullptr);
}

TEST_F(FMovieSceneTest, EventKeysAreRaisedOncePerPassInFrameOrder)
{
	AMovieSceneTestActor* Lamp = Spawn<AMovieSceneTestActor>("Lamp");
	ULevelSequence* Sequence = NewSequence(Rate32, 0, 32, {"Lamp"});
	// Keys are added as 20, 0, 5 and must be raised as 0, 5, 20. Two passes of three keys make six
	// events.
	Sequence->Events.Add({20, FName("Flash"), FName("Lamp")});
	Sequence->Events.Add({0, FName("Flash"), FName("Lamp")});
	Sequence->Events.Add({5, FName("Flash"), FName("Lamp")});
	FMovieSceneSequencePlaybackSettings Settings;
	Settings.LoopCount = 1;
	ULevelSequencePlayer* Player = MakePlayer(Sequence, Settings);
	Lamp->Watched = Player;

	Player->Play();
	// The key on the first frame is raised by Play itself, without waiting for a tick.
	EXPECT_EQ(Lamp->FlashFrames, (std::vector<int32>{0}));
	Tick(4);
	EXPECT_EQ(Lamp->FlashFrames.size(), 1u);
	Tick(1);
	EXPECT_EQ(Lamp->FlashFrames, (std::vector<int32>{0, 5}));
	Tick(1);
	EXPECT_EQ(Lamp->FlashFrames.size(), 2u);
	// One frame of 30 frames jumps over the end and into the next pass.
	Tick(1, 30.0f / 32.0f);
	// The step goes from 6 to 36, which is frame 4 of the second pass. It crosses the key at 20
	// and, after the wrap, the key at 0, so two events are added to the two from before.
	EXPECT_EQ(Frame(Player), 4);
	EXPECT_EQ(Lamp->FlashFrames.size(), 4u);
	// From 4 to the end at 32, crossing 5 and 20 for the last two events.
	Tick(28);
	EXPECT_EQ(Lamp->FlashFrames.size(), 6u);
	EXPECT_FALSE(Player->IsPlaying());
	Tick(40);
	EXPECT_EQ(Lamp->FlashFrames.size(), 6u);
	int32 Raised = 0;
	// The trace is counted separately, so an event must be both called on the actor and reported.
	for (const nlohmann::json& J : Trace) Raised += J.value("event", "") == "ContentEvent" && J.value("object", "") == "Lamp" && J.value("name", "") == "Flash";
	EXPECT_EQ(Raised, 6);

}

// Faulty entries must neither stop the sound Intensity track nor be reported again on later
// frames, passes or plays. The test plays three passes to the end and then starts over, which
// gives a repeated warning many chances to show up.
TEST_F(FMovieSceneTest, BadBindingsAndBadKeysAreLoggedOnceAndSkipped)
{
	AMovieSceneTestActor* Lamp = Spawn<AMovieSceneTestActor>("Lamp");
	ULevelSequence* Sequence = NewSequence(Rate32, 0, 16, {"Lamp", "Ghost"});
	// This is the third binding and takes a name already in use. The first one stays in force, as
	// the Intensity track still reaches the lamp.
	Sequence->Bindings.Add({FName("Lamp"), FName("Other")});
	const FName L("Lamp");
	Sequence->FloatTracks.Add({FName("Ghost"), "Intensity", {{0, 9.0f}}});
	Sequence->FloatTracks.Add({L, "Nope", {{0, 9.0f}}});
	// Count is an int32, and a float track does not convert: it is refused and Count stays 0.
	Sequence->FloatTracks.Add({L, "Count", {{0, 9.0f}}});
	// Nothing is a null object pointer, so the path cannot go on past it.
	Sequence->FloatTracks.Add({L, "Nothing.Intensity", {{0, 9.0f}}});
	// Intensity is a plain float and has no members to step into.
	Sequence->FloatTracks.Add({L, "Intensity.Value", {{0, 9.0f}}});
	Sequence->FloatTracks.Add({FName("Undeclared"), "Intensity", {{0, 9.0f}}});
	Sequence->FloatTracks.Add({L, "Exposure", {}});
	Sequence->VectorTracks.Add({L, "Intensity", {{0, FVector(1, 1, 1)}}});
	Sequence->ColorTracks.Add({L, "Offset", {{0, FLinearColor(1, 1, 1, 1)}}});
	Sequence->FloatTracks.Add({L, "Intensity", {{0, 1.0f}, {16, 17.0f}}});
	Sequence->Events.Add({2, FName("NoSuchEvent"), L});
	// Flash exists but its binding has no actor. The single warning about Ghost covers this event
	// and the first float track together.
	Sequence->Events.Add({3, FName("Flash"), FName("Ghost")});
	Sequence->CameraCuts.Add({0, 8, L});
	// Start and end are equal, which leaves no frame to cover.
	Sequence->CameraCuts.Add({8, 8, L});
	FMovieSceneSequencePlaybackSettings Settings;
	Settings.LoopCount = 2;
	ULevelSequencePlayer* Player = MakePlayer(Sequence, Settings);
	Player->Play();
	Tick(4);
	// 1 + 16 * 4/16 = 5, from the one good track.
	EXPECT_EQ(Lamp->Intensity, 5.0f);
	// With the 4 before, that is 64 ticks, more than the 48 of three passes, so the sequence has
	// finished and Play starts it from frame 0.
	Tick(60);
	Player->Play();
	Tick(4);
	EXPECT_EQ(Lamp->Intensity, 5.0f);
	EXPECT_EQ(Lamp->Count, 0);
	EXPECT_EQ(Lamp->Offset.X, 0.0);
	EXPECT_EQ(Player->GetActiveCameraComponent(), nullptr);

	const std::vector<std::vector<std::string>> Lines = {
		{"Bindings[2]", "'Lamp' is taken"},
		{"binding 'Ghost' names no actor 'Ghost'"},
		{"FloatTracks[1]", "'Nope'", "has no property 'Nope'"},
		{"FloatTracks[2]", "'Count'", "int32, not float"},
		{"FloatTracks[3]", "'Nothing' is none"},
		{"FloatTracks[4]", "'Intensity' is float, neither an object nor a structure"},
		{"FloatTracks[5]", "binding 'Undeclared' is not declared"},
		{"FloatTracks[6]", "no keys"},
		{"VectorTracks[0]", "float, not FVector"},
		{"ColorTracks[0]", "FVector, not FLinearColor"},
		{"Events[", "'Lamp' has no event 'NoSuchEvent'"},
		{"CameraCuts[0]", "actor 'Lamp' has no camera component"},
		{"CameraCuts[1]", "End 8 is not after Start 8"},
	};
	for (const std::vector<std::string>& Pieces : Lines)
	{
		SCOPED_TRACE(Pieces[0]);
		int Found = 0;
		// MovieSceneWarnings takes an initializer list, which cannot be made from a vector at run
		// time, so its matching is repeated here.
		for (const FLogCapture::FLine& Line : Log.Lines)
		{
			bool bAll = Line.Category == "LogMovieScene" && Line.Verbosity <= ELogVerbosity::Warning;
			for (const std::string& P : Pieces) bAll = bAll && Line.Message.find(P) != std::string::npos;
			Found += bAll;
		}
		EXPECT_EQ(Found, 1);
	}
	// The total must agree too, or a warning outside the list would pass unnoticed.
	EXPECT_EQ(MovieSceneWarnings(), (int)Lines.size());
	// The Flash meant for Ghost must not reach the lamp.
	EXPECT_TRUE(Lamp->FlashFrames.empty());
}

TEST_F(FMovieSceneTest, SequenceLoadsFromItsDescriptor)
{
	FTestTempDir Temp;
	// Mount points are shared by the whole process. Clearing them first makes /Game/ lead to the
	// temporary folder alone, and they are cleared again at the end.
	FPackageName::UnRegisterAllMountPoints();
	FPackageName::RegisterMountPoint("/Game/", Temp / "Content");
	FAssetLoader::RegisterHooks();
	// Some fields are left out on purpose: the Lamp binding has no actor, the first transform key
	// has no scale and neither key has a rotation. Defaults have to fill them in.
	Temp.Write("Content/Sequences/LS_Hand.json", R"({
  "Class": "/Script/LevelSequence.LevelSequence",
  "Properties": {
    "DisplayRate": { "Numerator": 30000, "Denominator": 1001 },
    "PlaybackStart": 0,
    "PlaybackEnd": 60,
    "Bindings": [ { "Name": "Lamp" }, { "Name": "Cam", "Actor": "CamA" } ],
    "FloatTracks": [
      { "Binding": "Lamp", "PropertyPath": "LightComponent.Intensity", "Keys": [ { "Frame": 0, "Value": 0 }, { "Frame": 30, "Value": 6 } ] }
    ],
    "ColorTracks": [
      { "Binding": "Lamp", "PropertyPath": "Look.Tint", "Keys": [ { "Frame": 0, "Value": { "R": 1, "G": 0.5, "B": 0, "A": 1 } } ] }
    ],
    "TransformTracks": [
      { "Binding": "Lamp", "Keys": [ { "Frame": 0, "Location": { "X": 0, "Y": 0, "Z": 0 } },
                                     { "Frame": 30, "Location": { "X": 300, "Y": 0, "Z": 0 }, "Scale": { "X": 1, "Y": 1, "Z": 3 } } ] }
    ],
    "CameraCuts": [ { "Start": 0, "End": 60, "Camera": "Cam" } ],
    "Events": [ { "Frame": 15, "Event": "Flash", "Binding": "Lamp" } ]
  }
})");
	ULevelSequence* Sequence = LoadObject<ULevelSequence>(nullptr, "/Game/Sequences/LS_Hand.LS_Hand");
	ASSERT_TRUE(Sequence);
	EXPECT_EQ(MovieSceneWarnings(), 0);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"LS_Hand"}), 0);
	EXPECT_EQ(Sequence->DisplayRate, FFrameRate(30000, 1001));
	EXPECT_EQ(Sequence->Bindings.Num(), 2);
	// The binding is called Cam but its actor CamA. The cut refers to the binding, so the camera
	// is found through this step.
	EXPECT_EQ(Sequence->FindBinding(FName("Cam"))->GetActorName(), FName("CamA"));
	ASSERT_EQ(Sequence->FloatTracks.Num(), 1);
	EXPECT_EQ(Sequence->FloatTracks[0].Keys[1].Value, 6.0f);

	AMovieSceneTestActor* Lamp = Spawn<AMovieSceneTestActor>("Lamp");
	ACameraActor* Cam = Spawn<ACameraActor>("CamA");
	ULevelSequencePlayer* Player = MakePlayer(Sequence);
	Lamp->Watched = Player;
	Player->Play();
	// 20 frames at 29.97 per second.
	Tick(1, 20.0f * 1001.0f / 30000.0f);
	// A single step covers 20 of the 30 frames between the keys, so values are two thirds of the
	// way: 6 * 2/3 = 4 for the light and 300 * 2/3 = 200 for X. The step is a float, hence the
	// tolerances.
	EXPECT_NEAR(Player->GetCurrentTime().Time.AsDecimal(), 20.0, 1e-4);
	EXPECT_NEAR(Lamp->LightComponent->Intensity, 4.0f, 1e-4f);
	EXPECT_EQ(Lamp->Look.Tint.G, 0.5f);
	EXPECT_NEAR(Lamp->GetActorLocation().X, 200.0, 1e-3);
	// The omitted scale counts as 1, so Z goes from 1 towards 3 and is about 2.33 here.
	EXPECT_NEAR(Lamp->GetActorScale3D().Z, 1.0 + 2.0 * 20.0 / 30.0, 1e-4);
	EXPECT_EQ(Player->GetActiveCameraComponent(), Cam->GetCameraComponent());
	// The key at 15 lies inside the step and is raised once, although no frame stopped on it.
	EXPECT_EQ(Lamp->FlashFrames.size(), 1u);
	Player->Stop();
	FPackageName::UnRegisterAllMountPoints();
}
