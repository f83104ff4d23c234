// One frame of level-sequence evaluation: a sequence without tracks (the
// baseline: advancing the play position), one float track, and 100 tracks
// (25 each of transform, float by component path, vector and colour, over
// ten actors, ten keys each), played looping at 30 frames per second.
#include "AllocationCounter.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "LevelSequence.h"
#include "LevelSequenceActor.h"
#include "LevelSequencePlayer.h"
#include "Logging/LogMacros.h"
#include "MedianReporter.h"
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>

namespace
{
class UBenchLightComponent : public USceneComponent
{
	DECLARE_UCLASS(UBenchLightComponent, USceneComponent)
public:
	float Intensity = 0.0f;
};

class ABenchLampActor : public AActor
{
	DECLARE_UCLASS(ABenchLampActor, AActor)
public:
	ABenchLampActor()
	{
		RootComponent = CreateDefaultSubobject<USceneComponent>(FName("Root"));
		LightComponent = CreateDefaultSubobject<UBenchLightComponent>(FName("LightComponent"));
	}
	TObjectPtr<UBenchLightComponent> LightComponent;
	// Offset and Color are plain actor properties, written by the vector and colour tracks through
	// a path of a single name.
	FVector Offset = FVector(0.0, 0.0, 0.0);
	FLinearColor Color = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
};
}
IMPLEMENT_UCLASS(UBenchLightComponent, "/Script/MovieSceneBenchmarks", CLASS_None, nullptr) { BF_PROPERTY(Intensity, CPF_Edit); }
IMPLEMENT_UCLASS(ABenchLampActor, "/Script/MovieSceneBenchmarks", CLASS_None, nullptr)
{
	// The property names registered here are the ones the tracks spell out in their paths, so
	// renaming a member means changing MakeSequence too.
	BF_PROPERTY(LightComponent, CPF_InstancedReference | CPF_ExportObject);
	BF_PROPERTY(Offset, CPF_Edit);
	BF_PROPERTY(Color, CPF_Edit);
}

namespace
{
constexpr int32 Actors = 10;
constexpr int32 Keys = 10;

ULevelSequence* MakeSequence(int32 Tracks)
{
	ULevelSequence* S = NewObject<ULevelSequence>(GetTransientPackage(), ULevelSequence::StaticClass(), FName("LS_Bench"));
	S->DisplayRate = FFrameRate(30, 1);
	S->PlaybackStart = 0;
	// At 30 frames per second, 300 frames make a loop of 10 seconds. The last key sits at frame
	// 270, so the final second lies past all keys.
	S->PlaybackEnd = 300;
	for (int32 A = 0; A < Actors; ++A)
		S->Bindings.Add({FName(*FString::Printf("Lamp%d", A)), NAME_None});
	for (int32 T = 0; T < Tracks; ++T)
	{
		// Tracks go round the ten lamps while the kind goes round four. Track 13 lands on Lamp3
		// with kind 1, a float track. Because 10 and 4 are both even, transform and vector tracks
		// fall on even lamps, float and colour tracks on odd ones.
		const FName Binding = S->Bindings[T % Actors].Name;
		// A lone track would have kind 0, a transform, so the single-track case is forced to the
		// float kind. With 100 tracks, T % 4 gives 25 of each.
		const int32 Kind = Tracks == 1 ? 1 : T % 4;
		if (Kind == 0)
		{
			FMovieSceneTransformTrack& Track = S->TransformTracks.AddDefaulted_GetRef();
			Track.Binding = Binding;
			for (int32 K = 0; K < Keys; ++K)
			{
				FMovieSceneTransformKey& Key = Track.Keys.AddDefaulted_GetRef();
				// One key a second, at frames 0, 30, up to 270, so most evaluated frames lie
				// between two keys.
				Key.Frame = K * 30;
				Key.Location = FVector(K * 10.0, T, 0.0);
				Key.Rotation = FRotator(0.0, K * 36.0, 0.0);
			}
		}
		else if (Kind == 1)
		{
			FMovieSceneFloatTrack& Track = S->FloatTracks.AddDefaulted_GetRef();
			Track.Binding = Binding;
			Track.PropertyPath = "LightComponent.Intensity";
			// The values run 0, 1, 2, 0, 1, 2 and so on, so neighbouring keys always differ.
			for (int32 K = 0; K < Keys; ++K) Track.Keys.Add({K * 30, (float)(K % 3)});
		}
		else if (Kind == 2)
		{
			FMovieSceneVectorTrack& Track = S->VectorTracks.AddDefaulted_GetRef();
			Track.Binding = Binding;
			Track.PropertyPath = "Offset";
			for (int32 K = 0; K < Keys; ++K) Track.Keys.Add({K * 30, FVector(K, -K, T)});
		}
		else
		{
			FMovieSceneColorTrack& Track = S->ColorTracks.AddDefaulted_GetRef();
			Track.Binding = Binding;
			Track.PropertyPath = "Color";
			// Red climbs from 0 to 0.9 while blue falls from 1 to 0.1 over the ten keys; green and
			// alpha stay constant.
			for (int32 K = 0; K < Keys; ++K) Track.Keys.Add({K * 30, FLinearColor(K * 0.1f, 0.5f, 1.0f - K * 0.1f, 1.0f)});
		}
	}
	return S;
}

void BM_EvaluateSequence(benchmark::State& State)
{
	const int32 Tracks = (int32)State.range(0);
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->BeginPlay();
	for (int32 A = 0; A < Actors; ++A)
	{
		FActorSpawnParameters Params;
		// These names repeat the binding names in MakeSequence, which is how a track's binding and
		// its actor correspond. Change both together.
		Params.Name = FName(*FString::Printf("Lamp%d", A));
		World->SpawnActor<ABenchLampActor>(Params);
	}
	FMovieSceneSequencePlaybackSettings Settings;
	// Minus one loops without end. The benchmark may run far more than 300 updates, and a finished
	// sequence would leave nothing to evaluate.
	Settings.LoopCount = -1;
	ALevelSequenceActor* Actor = nullptr;
	ULevelSequencePlayer* Player = ULevelSequencePlayer::CreateLevelSequencePlayer(World, MakeSequence(Tracks), Settings, Actor);
	Player->Play();
	// Each update advances exactly one display frame. Ten of them run before the counter is read,
	// so first-time setup does not show up in allocs_per_frame.
	for (int32 I = 0; I < 10; ++I) Player->Update(1.0f / 30.0f);

	const long long AllocsBefore = AllocationCounter::Now();
	for (auto _ : State) Player->Update(1.0f / 30.0f);
	State.counters["allocs_per_frame"] = (double)(AllocationCounter::Now() - AllocsBefore) / (double)State.iterations();
	State.counters["tracks"] = Tracks;

	World->BeginTearingDown();
	World->EndPlay(EEndPlayReason::Quit);
	World->CleanupWorld();
	World->MarkWorldAsGarbage();
	// The world has to leave the root set before the collection, because rooted objects are kept.
	// Otherwise the worlds of earlier runs would pile up across repetitions.
	World->RemoveFromRoot();
	CollectGarbage();
}
BENCHMARK(BM_EvaluateSequence)->Arg(0)->Arg(1)->Arg(100)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
	FLog::SetConsoleOutput(false);
	benchmark::Initialize(&argc, argv);
	FMedianReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	// The medians and their ratio to the sequence without tracks.
	const double Base = Reporter.MediansByArgs["0"];
	// The keys are the benchmark arguments as text, and the entry "0" is the sequence without
	// tracks. If it did not run, the ratio prints as 0.
	for (const auto& [Tracks, Median] : Reporter.MediansByArgs)
		std::cout << Tracks << " tracks: median " << Median << " us per frame, " << (Base > 0 ? Median / Base : 0.0)
		          << "x the sequence without tracks\n";
	benchmark::Shutdown();
	return 0;
}
