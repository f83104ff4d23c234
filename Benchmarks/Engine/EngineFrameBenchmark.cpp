// One frame of the fixed-step loop: with no world (the baseline: frame hooks,
// engine tick, message expiry), with an empty world (world settings, game
// mode, player controller), and with 100 ticking actors.
#include "Engine/AssetLoader.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "EngineTestHarness.h"
#include "Logging/LogMacros.h"
#include "Misc/FileHelper.h"
#include <benchmark/benchmark.h>
#include "MedianReporter.h"
#include <filesystem>
#include <iostream>
#include <map>
#include <random>

namespace
{
// A throwaway project on disk whose default map is made in code. It owns the folder and the loader
// hook, and has to outlive the engine that is started on it.
struct FBenchProject
{
	std::filesystem::path Dir;
	FBenchProject()
	{
		std::random_device Rd;
		Dir = std::filesystem::temp_directory_path() / ("bf_bench_" + std::to_string(Rd()));
		std::filesystem::create_directories(Dir / "Config");
		FFileHelper::SaveStringToFile("[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_Bench\n",
		                              (Dir / "Config/DefaultEngine.ini").c_str());
		// Answers requests for objects in the L_Bench package with a newly created world, so no
		// map file is needed. The dot in the prefix keeps a name such as L_Bench2 from matching,
		// and any other path gets null.
		FAssetLoader::CodePackageHook = [](const FString& Path) -> UObject* {
			if (!Path.StartsWith("/Game/Maps/L_Bench.")) return nullptr;
			return UWorld::CreateWorld(EWorldType::None, false, FName("L_Bench"), CreatePackage("/Game/Maps/L_Bench"), false, true);
		};
	}
	~FBenchProject()
	{
		// The hook is global, so it is cleared here to keep it from serving later loads once the
		// project is gone.
		FAssetLoader::CodePackageHook = nullptr;
		std::error_code Ec;
		std::filesystem::remove_all(Dir, Ec);
	}
	FEngineTestHarness::FOptions Options() const
	{
		FEngineTestHarness::FOptions O;
		O.ProjectDir = Dir.string().c_str();
		// A fixed rate gives each frame the same time step of 1/60 s, however long the frame
		// really took.
		O.FixedFps = 60;
		return O;
	}
};

class ATickingBenchActor : public AActor
{
	DECLARE_UCLASS(ATickingBenchActor, AActor)
public:
	ATickingBenchActor() { PrimaryActorTick.bCanEverTick = true; }
	void Tick(float DeltaSeconds) override { ++Ticks; Super::Tick(DeltaSeconds); }
	// Shared by all instances, so one read gives the total over the actors. RunFrames resets it,
	// because it would otherwise carry over from earlier runs.
	static inline int64 Ticks = 0;
};

}
IMPLEMENT_UCLASS(ATickingBenchActor, "/Script/EngineBenchmarks", CLASS_None, nullptr) {}
namespace
{
// Project is declared before Harness, so it is destroyed after it and the engine shuts down while
// its folder and hook still exist. A nonzero TickingActors needs bOpenMap, since the actors are
// spawned into the harness's world.
void RunFrames(benchmark::State& State, bool bOpenMap, int32 TickingActors)
{
	FBenchProject Project;
	FEngineTestHarness::FOptions Options = Project.Options();
	Options.bOpenDefaultMap = bOpenMap;
	FEngineTestHarness Harness(Options);
	if (TickingActors > 0)
		for (int32 I = 0; I < TickingActors; ++I) Harness.GetWorld()->SpawnActor(ATickingBenchActor::StaticClass());
	// Ten untimed frames take the one-off work of the first frames out of the measurement. The
	// frame count and the tick counter are therefore taken after them.
	Harness.Tick(10);
	const uint64 FramesBefore = Harness.GetLoop().GetFrameCount();
	ATickingBenchActor::Ticks = 0;
	for (auto _ : State) Harness.Tick(1);
	State.SetItemsProcessed(State.iterations());
	// Proof that every iteration ran a whole frame.
	State.counters["frames"] = (double)(Harness.GetLoop().GetFrameCount() - FramesBefore) / (double)State.iterations();
	// Ticks per frame: 100 for the hundred-actor case when each actor ticks once a frame, and 0
	// for the other two.
	State.counters["actor_ticks"] = (double)ATickingBenchActor::Ticks / (double)State.iterations();
}

void BM_FrameWithoutWorld(benchmark::State& State) { RunFrames(State, false, 0); }
void BM_FrameEmptyWorld(benchmark::State& State) { RunFrames(State, true, 0); }
void BM_FrameHundredTickingActors(benchmark::State& State) { RunFrames(State, true, 100); }

BENCHMARK(BM_FrameWithoutWorld)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameEmptyWorld)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHundredTickingActors)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
	// Switched off before anything boots, so that engine log lines neither mix with the results
	// nor add console output to the timed frames.
	FLog::SetConsoleOutput(false);
	benchmark::Initialize(&argc, argv);
	FMedianReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	// The medians and their ratio to the frame without a world.
	const double Base = Reporter.Medians["BM_FrameWithoutWorld"];
	// When a filter leaves the baseline out, Base is 0 and the ratio prints as 0 instead of
	// dividing by zero.
	for (const auto& [Name, Median] : Reporter.Medians)
		std::cout << Name << ": median " << Median << " us per frame, " << (Base > 0 ? Median / Base : 0.0) << "x the frame without a world\n";
	benchmark::Shutdown();
	return 0;
}
