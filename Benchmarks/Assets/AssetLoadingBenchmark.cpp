// 500 small assets through RequestAsyncLoad while frames run: frames until the
// last completion and the longest game-thread frame, against loading the same
// assets synchronously in one frame.
#include <benchmark/benchmark.h>
#include "Engine/AssetLoader.h"
#include "Engine/AssetManager.h"
#include "Misc/CoreDelegates.h"
#include "Misc/PackageName.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace
{
using FClock = std::chrono::steady_clock;
constexpr int32 NumAssets = 500;

// One content folder for the whole run, removed at exit.
struct FContentFolder
{
	// The random suffix keeps two runs on one machine from sharing a folder, so one run's cleanup
	// does not delete the other's assets.
	std::filesystem::path Root;
	FContentFolder()
	{
		std::random_device Rd;
		Root = std::filesystem::temp_directory_path() / ("bf_bench_assets_" + std::to_string(Rd()));
		for (int32 I = 0; I < NumAssets; ++I)
		{
			std::filesystem::create_directories(Root / "Many");
			std::ofstream(Root / "Many" / ("A_" + std::to_string(I) + ".json"))
				<< "{\"Class\": \"/Script/Engine.DataTable\", \"Properties\": {\"RowStructName\": \"\", \"SourceFile\": \"\"}}";
		}
		// The files are all written before the folder is mounted as /Game/, so nothing can look up
		// an asset that is not there yet.
		FPackageName::RegisterMountPoint("/Game/", Root.string());
		FAssetLoader::RegisterHooks();
	}
	~FContentFolder()
	{
		// The error_code overload reports a failed delete through Ec instead of throwing, which
		// matters in a destructor that runs at exit.
		std::error_code Ec;
		std::filesystem::remove_all(Root, Ec);
	}
};

// The static local builds the folder on the first call, so callers call this before they start a
// clock or load an asset.
FContentFolder& Content()
{
	static FContentFolder F;
	return F;
}

// Index 7 gives /Game/Many/A_7.A_7, package path and then object name, matching the file
// Many/A_7.json.
FString AssetPath(int32 I) { return FString::Printf("/Game/Many/A_%d.A_%d", I, I); }

void UnloadAll()
{
	// Marks the contents of a /Game/ package along with the package itself, then collects. Other
	// packages are skipped by name, so engine classes and objects stay loaded.
	ForEachObjectOfClass(UPackage::StaticClass(), [](UObject* P) {
		if (!P->GetName().StartsWith("/Game/")) return;
		ForEachObjectWithOuter(P, [](UObject* O) { O->MarkAsGarbage(); });
		P->MarkAsGarbage();
	});
	CollectGarbage();
}

double SyncLoadMicros()
{
	Content();
	// Unloading first makes the timed loop start cold, and unloading again afterwards keeps these
	// assets from being found in memory by the async runs.
	UnloadAll();
	const auto T0 = FClock::now();
	for (int32 I = 0; I < NumAssets; ++I) benchmark::DoNotOptimize(StaticLoadObject(nullptr, nullptr, *AssetPath(I)));
	const double Us = std::chrono::duration<double, std::micro>(FClock::now() - T0).count();
	UnloadAll();
	return Us;
}

// Arg: frame period in microseconds (0: frames back to back).
void BM_RequestAsyncLoad500(benchmark::State& State)
{
	Content();
	// Measured once, on the first entry. Both frame periods and all repetitions are compared
	// against this same number.
	static const double Baseline = SyncLoadMicros();
	const auto Period = std::chrono::microseconds(State.range(0));
	FStreamableManager& Streamable = UAssetManager::GetStreamableManager();
	double Frames = 0, Longest = 0;
	for (auto _ : State)
	{
		// The callbacks hold a reference to this local, so the loop below must not end before all
		// 500 have run.
		int32 Done = 0;
		for (int32 I = 0; I < NumAssets; ++I)
			Streamable.RequestAsyncLoad(FSoftObjectPath(AssetPath(I)), FStreamableDelegate::CreateLambda([&Done] { ++Done; }))->ReleaseHandle();
		int32 FrameCount = 0;
		double LongestUs = 0;
		while (Done < NumAssets)
		{
			const auto Start = FClock::now();
			// The broadcast stands in for the end of an engine frame and is the part that is
			// timed. The sleep comes after End, so waiting out the period never counts towards the
			// longest frame.
			FCoreDelegates::OnEndFrame().Broadcast();
			const auto End = FClock::now();
			LongestUs = std::max(LongestUs, std::chrono::duration<double, std::micro>(End - Start).count());
			++FrameCount;
			if (Period.count() > 0) std::this_thread::sleep_until(Start + Period);
		}
		// Overwritten on each iteration, so the counters describe the last one rather than a mean
		// or a maximum.
		Frames = FrameCount;
		Longest = LongestUs;
		State.PauseTiming();
		UnloadAll();
		State.ResumeTiming();
	}
	State.counters["frames_to_completion"] = Frames;
	State.counters["longest_frame_us"] = Longest;
	State.counters["sync_500_in_one_frame_us"] = Baseline;
	State.counters["longest_frame_vs_sync"] = Baseline > 0 ? Longest / Baseline : 0;
}
BENCHMARK(BM_RequestAsyncLoad500)->Arg(0)->Arg(16667)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_MAIN();
