/*
 * Follows post-process settings from their defaults, through the volumes placed in a world, to the
 * values a view ends up with. The fixture spawns volumes in a running game world, and a test then
 * builds a view, calls StartFinalPostprocessSettings and reads FinalPostProcessSettings. Film
 * slope is the main probe: its default of 0.88 shows where no volume had an effect. The last test
 * drives the same member from a level sequence.
 */
#include "Engine/World.h"
#include "LevelSequence.h"
#include "LevelSequenceActor.h"
#include "LevelSequencePlayer.h"
#include "PostProcessVolume.h"
#include "SceneView.h"
#include "SceneViewFamily.h"
#include "UObject/Property.h"
#include <gtest/gtest.h>

// The defaults the renderer's LUT and tone mapper start from.
TEST(PostProcessSettings, DefaultsAreTheEnginesNeutralLook)
{
	const FPostProcessSettings S;
	EXPECT_FLOAT_EQ(S.FilmSlope, 0.88f);
	EXPECT_FLOAT_EQ(S.FilmToe, 0.55f);
	EXPECT_FLOAT_EQ(S.FilmShoulder, 0.26f);
	EXPECT_FLOAT_EQ(S.FilmBlackClip, 0.0f);
	EXPECT_FLOAT_EQ(S.FilmWhiteClip, 0.04f);
	EXPECT_FLOAT_EQ(S.WhiteTemp, 6500.0f);
	EXPECT_FLOAT_EQ(S.WhiteTint, 0.0f);
	EXPECT_EQ(S.TemperatureType, TEMP_WhiteBalance);
	EXPECT_FLOAT_EQ(S.ColorCorrectionShadowsMax, 0.09f);
	EXPECT_FLOAT_EQ(S.ColorCorrectionHighlightsMin, 0.5f);
	EXPECT_FLOAT_EQ(S.ColorCorrectionHighlightsMax, 1.0f);
	EXPECT_FLOAT_EQ(S.BlueCorrection, 0.6f);
	EXPECT_FLOAT_EQ(S.ExpandGamut, 1.0f);
	EXPECT_FLOAT_EQ(S.ToneCurveAmount, 1.0f);
	EXPECT_EQ(S.ColorSaturationShadows, FVector4(1, 1, 1, 1));
	EXPECT_EQ(S.ColorGainHighlights, FVector4(1, 1, 1, 1));
	EXPECT_EQ(S.ColorOffsetMidtones, FVector4(0, 0, 0, 0));
	EXPECT_EQ(S.LocalExposureMethod, ELocalExposureMethod::Bilateral);
	// A value counts only when its flag is set, so an untouched volume changes nothing; the
	// fixture's Volume helper therefore sets flag and value together.
	EXPECT_FALSE(S.bOverride_FilmSlope);

	// Reflected under the engine's names, members and override flags alike.
	UScriptStruct* Struct = FPostProcessSettings::StaticStruct();
	// Fatal, because the checks below dereference the pointer.
	ASSERT_NE(Struct, nullptr);
	EXPECT_EQ(Struct->GetName(), "PostProcessSettings");
	for (const char* Name : {"FilmSlope", "bOverride_FilmSlope", "ColorSaturationHighlights", "TemperatureType", "SceneFringeIntensity"})
		EXPECT_NE(Struct->FindPropertyByName(FName(Name)), nullptr) << Name;
}

class FPostProcessVolumeTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		World->BeginPlay();
	}
	void TearDown() override
	{
		World->BeginTearingDown();
		World->EndPlay(EEndPlayReason::Quit);
		World->CleanupWorld();
		World->MarkWorldAsGarbage();
		// Must come before the collection, since an object in the root set is never collected.
		World->RemoveFromRoot();
		CollectGarbage();
	}
	APostProcessVolume* Volume(const char* Name, float Priority, float FilmSlope, bool bUnbound = true)
	{
		FActorSpawnParameters Params;
		Params.Name = FName(Name);
		APostProcessVolume* V = World->SpawnActor<APostProcessVolume>(Params);
		V->Priority = Priority;
		V->bUnbound = bUnbound;
		V->Settings.bOverride_FilmSlope = true;
		V->Settings.FilmSlope = FilmSlope;
		return V;
	}
	// Builds a new view on each call, so changes made to volumes between two calls show up and
	// nothing carries over from an earlier blend.
	float FinalFilmSlope(FVector At = FVector(0, 0, 0))
	{
		FSceneViewFamilyContext Family(FSceneViewFamily::ConstructionValues(World, FEngineShowFlags()));
		FSceneView::FInitOptions Options;
		Options.ViewFamily = &Family;
		Options.ViewOrigin = At;
		FSceneView View(Options);
		View.StartFinalPostprocessSettings();
		return View.FinalPostProcessSettings.FilmSlope;
	}
	UWorld* World = nullptr;
};

// Volumes blend in rising priority whatever their order in the level; a
// member a volume does not override keeps what lies below it.
TEST_F(FPostProcessVolumeTest, BlendsByPriorityWeightAndOverrides)
{
	// Spawned before the low-priority volume, so blending in spawn order would give 2.0 instead of
	// 0.5.
	APostProcessVolume* High = Volume("High", 5.0f, 0.5f);
	APostProcessVolume* Low = Volume("Low", 1.0f, 2.0f);
	Low->Settings.bOverride_FilmToe = true;
	Low->Settings.FilmToe = 0.1f;
	// Built by hand because three members are read from one view, while FinalFilmSlope returns
	// only the slope.
	FSceneViewFamilyContext Family(FSceneViewFamily::ConstructionValues(World, FEngineShowFlags()));
	FSceneView::FInitOptions Options;
	Options.ViewFamily = &Family;
	FSceneView View(Options);
	View.StartFinalPostprocessSettings();
	EXPECT_FLOAT_EQ(View.FinalPostProcessSettings.FilmSlope, 0.5f);
	// The high volume does not override the toe, so the low volume's 0.1 survives; neither
	// overrides the shoulder, which keeps its default.
	EXPECT_FLOAT_EQ(View.FinalPostProcessSettings.FilmToe, 0.1f);
	EXPECT_FLOAT_EQ(View.FinalPostProcessSettings.FilmShoulder, 0.26f);

	High->BlendWeight = 0.25f;  // 2.0 + (0.5 - 2.0) * 0.25
	EXPECT_FLOAT_EQ(FinalFilmSlope(), 1.625f);
	// Layers are now taken away one at a time: without the high volume the low one's 2.0 shows,
	// and without that override the default does.
	High->bEnabled = false;
	EXPECT_FLOAT_EQ(FinalFilmSlope(), 2.0f);
	Low->Settings.bOverride_FilmSlope = false;
	EXPECT_FLOAT_EQ(FinalFilmSlope(), 0.88f);
}

// A bound volume applies inside its box and fades out over its blend radius.
TEST_F(FPostProcessVolumeTest, BoundVolumeFadesOutsideItsBox)
{
	// The slope lies exactly 1 above the default, so the result minus 0.88 is the blend weight
	// itself.
	APostProcessVolume* Box = Volume("Box", 0.0f, 1.88f, false);
	Box->SetActorLocation(FVector(1000, 0, 0));
	Box->SetActorScale3D(FVector(2, 2, 2)); // half-extent 200
	Box->BlendRadius = 100.0f;
	struct FCase { double X; float Expected; };
	// The box spans x = 800 to 1200. At 1250 the view is 50 outside with a radius of 100, so the
	// weight is 0.5 and the slope 0.88 + 0.5 = 1.38; at 1300 the weight has just reached 0.
	for (const FCase& C : {FCase{1000, 1.88f}, FCase{1199, 1.88f}, FCase{1250, 1.38f}, FCase{1300, 0.88f}, FCase{0, 0.88f}})
		EXPECT_NEAR(FinalFilmSlope(FVector(C.X, 0, 0)), C.Expected, 1e-4) << "view at x = " << C.X;
}

// A level sequence animates a volume's settings by path, as for any reflected property.
TEST_F(FPostProcessVolumeTest, SequenceAnimatesSettingsByPath)
{
	APostProcessVolume* V = Volume("Look", 0.0f, 0.88f);
	ULevelSequence* Sequence = NewObject<ULevelSequence>(GetTransientPackage(), ULevelSequence::StaticClass(), FName("LS_Look"));
	// At ten frames a second, the key at frame 10 falls at one second and the range ends at two.
	Sequence->DisplayRate = FFrameRate(10, 1);
	Sequence->PlaybackStart = 0;
	Sequence->PlaybackEnd = 20;
	// The spawned volume, this binding and the track's Binding share the name "Look", which ties
	// the track to the actor.
	Sequence->Bindings.Add(FLevelSequenceBinding{FName("Look"), NAME_None});
	FMovieSceneFloatTrack Track;
	Track.Binding = FName("Look");
	Track.PropertyPath = "Settings.FilmSlope";
	Track.Keys.Add(FMovieSceneFloatKey{0, 0.5f});
	Track.Keys.Add(FMovieSceneFloatKey{10, 1.5f});
	Sequence->FloatTracks.Add(Track);
	ALevelSequenceActor* Actor = nullptr;
	FMovieSceneSequencePlaybackSettings Settings;
	Settings.FinishCompletionStateOverride = EMovieSceneCompletionModeOverride::ForceKeepState;
	ULevelSequencePlayer* Player = ULevelSequencePlayer::CreateLevelSequencePlayer(World, Sequence, Settings, Actor);
	ASSERT_NE(Player, nullptr);
	Player->Play();
	// Five ticks of 0.1 s reach frame 5, halfway from 0.5 to 1.5, hence 1.0. One frame changes the
	// value by 0.1, so the tolerance of 0.11 allows playback to be one tick off.
	for (int32 I = 0; I < 5; ++I) World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_NEAR(V->Settings.FilmSlope, 1.0f, 0.11f);
	EXPECT_NEAR(FinalFilmSlope(), V->Settings.FilmSlope, 1e-6);
	// Fifteen ticks in all reach about frame 15, past the last key but before the end at 20, so
	// the value holds at 1.5.
	for (int32 I = 0; I < 10; ++I) World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_FLOAT_EQ(V->Settings.FilmSlope, 1.5f);
}
