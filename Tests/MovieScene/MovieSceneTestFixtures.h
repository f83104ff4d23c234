#pragma once
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "LevelSequence.h"
#include "LevelSequenceActor.h"
#include "LevelSequencePlayer.h"
#include "LogCapture.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// A nested structure of values, as post-process settings are.
struct FMovieSceneTestLook
{
	DECLARE_USTRUCT_ROOT(FMovieSceneTestLook)
	float Bloom = 0.0f;
	FLinearColor Tint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
};

UCLASS()
class UMovieSceneTestLightComponent : public USceneComponent
{
	DECLARE_UCLASS(UMovieSceneTestLightComponent, USceneComponent)
public:
	UMovieSceneTestLightComponent() = default;
	float Intensity = 0.0f;
};

// An actor with one property of each animated kind, a component, a nested
// structure, and an event that records the frame it was raised at.
UCLASS()
class AMovieSceneTestActor : public AActor
{
	DECLARE_UCLASS(AMovieSceneTestActor, AActor)
public:
	AMovieSceneTestActor();
	float Intensity = 0.0f;
	double Exposure = 0.0;
	int32 Count = 0;
	FVector Offset = FVector(0.0, 0.0, 0.0);
	FLinearColor Color = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
	FMovieSceneTestLook Look;
	TObjectPtr<UMovieSceneTestLightComponent> LightComponent;
	UObject* Nothing = nullptr;

	// Tick writes this into Intensity when set (to show that sequences evaluate after actors tick).
	float TickIntensity = -1.0f;
	void Tick(float DeltaSeconds) override;

	void Flash();
	// Player whose current frame Flash records.
	ULevelSequencePlayer* Watched = nullptr;
	std::vector<int32> FlashFrames;
};

// Counts a player's events through its dynamic delegates.
UCLASS()
class UMovieSceneTestListener : public UObject
{
	DECLARE_UCLASS(UMovieSceneTestListener, UObject)
public:
	UMovieSceneTestListener() = default;
	int32 Finished = 0;
	int32 Stopped = 0;
	void HandleFinished() { ++Finished; }
	void HandleStopped() { ++Stopped; }
	void Listen(UMovieSceneSequencePlayer* Player);
};

// A world in play without an engine; frames are run by hand.
class FMovieSceneTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	template <typename T> T* Spawn(const char* Name)
	{
		FActorSpawnParameters Params;
		Params.Name = FName(Name);
		return World->SpawnActor<T>(Params);
	}
	// A sequence with one binding per name, bound to the actor of that name.
	ULevelSequence* NewSequence(FFrameRate Rate, int32 Start, int32 End, std::initializer_list<const char*> Bindings = {}, const char* Name = "LS_Test");
	ULevelSequencePlayer* MakePlayer(ULevelSequence* Sequence, const FMovieSceneSequencePlaybackSettings& Settings = {});
	void Tick(int32 Frames, float DeltaSeconds = 1.0f / 32.0f);
	// Warnings and errors of the sequence code, with every piece in the message.
	int MovieSceneWarnings(std::initializer_list<const char*> Pieces = {}) const;
	static int32 Frame(const UMovieSceneSequencePlayer* Player) { return Player->GetCurrentTime().Time.FrameNumber.Value; }

	UWorld* World = nullptr;
	ALevelSequenceActor* LastActor = nullptr;
	FLogCapture Log;
	std::vector<nlohmann::json> Trace;
	int32 TraceHandle = 0;
};
