// The programme sequencer from begin-play to the ready state, in fixed step
// and headless: a programme of 1,000 rows that name level sequences and
// levels (one load per row, a player per play row, one trigger per step,
// the follow-ups), against a programme of one such row and a programme of
// 1,000 rows without assets (ready inside begin-play).
#include <benchmark/benchmark.h>
#include "MedianReporter.h"
#include "DemoSequencer.h"
#include "Engine/DataTable.h"
#include "Engine/World.h"
#include "EngineTestHarness.h"
#include "Logging/LogMacros.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "quilvaneGameInstance.h"
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace
{
using FClock = std::chrono::steady_clock;
// Rows pick their sequence by row number modulo this, so row 12 names LS_2 and 1,000 rows share
// ten assets.
constexpr int32 NumSequences = 10;
const char* const SubLevels[] = {"L_SubA", "L_SubB", "L_SubC"};

// An output stream does not create directories, so the parents are made first.
void WriteFile(const std::filesystem::path& P, const std::string& Text)
{
	std::filesystem::create_directories(P.parent_path());
	std::ofstream(P, std::ios::binary) << Text;
}

// JSON of a world whose one object is its persistent level. The property refers to that object by
// its full path, so package, world and object name have to agree.
std::string EmptyWorld(const std::string& Name)
{
	return "{\"Class\": \"/Script/Engine.World\", \"Properties\": {\"PersistentLevel\": \"/Game/Maps/" + Name + "." + Name +
	       ":PersistentLevel\"}, \"Objects\": [{\"Name\": \"PersistentLevel\", \"Class\": \"/Script/Engine.Level\"}]}";
}

// A programme of Rows rows: plays, loops, stops of the row before, shows and
// hides of the streaming levels, a row that does nothing; with bAssets false
// the same actions without asset paths.
std::string Programme(int32 Rows, bool bAssets)
{
	std::string Csv = "---,Bar,Beat,Action,AssetPath,ReferenceRow\n";
	for (int32 I = 0; I < Rows; ++I)
	{
		const std::string Name = "R" + std::to_string(I);
		// Four rows fill a bar, starting at bar 2, and no two rows share a beat: row 5 lands on
		// bar 3, beat 2.
		const std::string Where = "," + std::to_string(2 + I / 4) + "," + std::to_string(1 + I % 4) + ",";
		const std::string Sequence = bAssets ? "/Game/Sequences/LS_" + std::to_string(I % NumSequences) : "";
		// The action repeats every six rows and the level every three, so a LoadLevel row gets
		// L_SubA and a HideLevel row L_SubB, as rows 9 and 10 show.
		const std::string Level = bAssets ? std::string("/Game/Maps/") + SubLevels[I % 3] : "";
		switch (I % 6)
		{
		case 0: Csv += Name + Where + "PlaySequence," + Sequence + ",\n"; break;
		case 1: Csv += Name + Where + "PlaySequenceLoop," + Sequence + ",\n"; break;
		// Rows 2, 8, 14 and so on come here, so I - 1 is never negative and names the looping play
		// just before.
		case 2: Csv += Name + Where + "StopSequence,,R" + std::to_string(I - 1) + "\n"; break;
		case 3: Csv += Name + Where + "LoadLevel," + Level + ",\n"; break;
		case 4: Csv += Name + Where + "HideLevel," + Level + ",\n"; break;
		default: Csv += Name + Where + "None," + Sequence + ",\n"; break;
		}
	}
	return Csv;
}

// One project for the run: a map with three streaming levels, ten level
// sequences and the three programmes.
struct FBenchProject
{
	std::filesystem::path Dir;
	FBenchProject()
	{
		// The random suffix keeps runs that share the temporary directory apart.
		std::random_device Rd;
		Dir = std::filesystem::temp_directory_path() / ("bf_bench_sequencer_" + std::to_string(Rd()));
		const std::filesystem::path Content = Dir / "Content";
		// RunToReady casts the game instance to UquilvaneGameInstance and gives up if that fails,
		// so the class has to be named here.
		WriteFile(Dir / "Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_Bench\n"
		                                            "GameInstanceClass=/Script/quilvane.quilvaneGameInstance\n");
		for (int32 I = 0; I < NumSequences; ++I)
			WriteFile(Content / ("Sequences/LS_" + std::to_string(I) + ".json"),
			          "{\"Class\": \"/Script/LevelSequence.LevelSequence\", \"Properties\": {\"DisplayRate\": {\"Numerator\": 30, \"Denominator\": 1}, "
			          "\"PlaybackStart\": 0, \"PlaybackEnd\": 300}}");
		// Objects already holds the persistent level, so each later entry starts with a comma;
		// Streaming starts empty and needs a separator only from its second entry on.
		std::string Objects = "{\"Name\": \"PersistentLevel\", \"Class\": \"/Script/Engine.Level\"}";
		std::string Streaming;
		// Each sublevel appears three times under matching names: as its own world file, as a
		// streaming object such as StreamL_SubA inside L_Bench, and as that object's path in the
		// StreamingLevels list.
		for (const char* Sub : SubLevels)
		{
			WriteFile(Content / (std::string("Maps/") + Sub + ".json"), EmptyWorld(Sub));
			Objects += std::string(", {\"Name\": \"Stream") + Sub + "\", \"Class\": \"/Script/Engine.LevelStreaming\", \"Properties\": {\"WorldAsset\": \"/Game/Maps/" +
			           Sub + "." + Sub + "\"}}";
			Streaming += std::string(Streaming.empty() ? "" : ", ") + "\"/Game/Maps/L_Bench.L_Bench:Stream" + Sub + "\"";
		}
		WriteFile(Content / "Maps/L_Bench.json", "{\"Class\": \"/Script/Engine.World\", \"Properties\": {\"PersistentLevel\": "
		                                         "\"/Game/Maps/L_Bench.L_Bench:PersistentLevel\", \"StreamingLevels\": [" +
		                                             Streaming + "]}, \"Objects\": [" + Objects + "]}");
		// Each table is a pair of files in Data: a JSON asset that names the row struct, and the
		// CSV its SourceFile property points to.
		const std::pair<const char*, std::string> Tables[] = {
			{"DT_One", Programme(1, true)}, {"DT_Thousand", Programme(1000, true)}, {"DT_ThousandNoAssets", Programme(1000, false)}};
		for (const auto& [Name, Csv] : Tables)
		{
			WriteFile(Content / (std::string("Data/") + Name + ".json"),
			          std::string("{\"Class\": \"/Script/Engine.DataTable\", \"Properties\": {\"RowStructName\": \"/Script/quilvane.quilvaneSequenceData\", "
			                      "\"SourceFile\": \"") +
			              Name + ".csv\"}}");
			WriteFile(Content / (std::string("Data/") + Name + ".csv"), Csv);
		}
	}
	~FBenchProject()
	{
		// The error code overload reports failure without throwing, which a destructor must not
		// do.
		std::error_code Ec;
		std::filesystem::remove_all(Dir, Ec);
	}
};

FBenchProject& Project()
{
	// Built on the first call, which RunToReady makes before its clock starts, and removed from
	// disk at program exit.
	static FBenchProject P;
	return P;
}

// Drops what the last engine loaded from /Game, so that every run loads its assets.
void UnloadGameContent()
{
	ForEachObjectOfClass(UPackage::StaticClass(), [](UObject* P) {
		if (!P->GetName().StartsWith("/Game/")) return;
		// The objects inside a package are unrooted and marked before the package itself; one
		// collection afterwards covers them all.
		ForEachObjectWithOuter(P, [](UObject* O) { O->RemoveFromRoot(); O->MarkAsGarbage(); });
		P->MarkAsGarbage();
	});
	CollectGarbage();
	// Mount points and the asset registry are process-wide, so they are cleared too before the
	// next iteration boots an engine.
	FPackageName::UnRegisterAllMountPoints();
	IAssetRegistry::Get().Reset();
}

// Boots a new engine for each iteration and times only the stretch from PostActorConstruction to
// bReadyForDemo. Booting, loading the table and unloading stay outside the clock. The counters are
// averages over the iterations.
void RunToReady(benchmark::State& State, const char* TableName)
{
	const std::string TablePath = std::string("/Game/Data/") + TableName + "." + TableName;
	double Frames = 0.0, Steps = 0.0, Triggers = 0.0, Loads = 0.0;
	for (auto _ : State)
	{
		FEngineTestHarness::FOptions Options;
		Options.ProjectDir = Project().Dir.string().c_str();
		Options.FixedFps = 60;
		auto Harness = std::make_unique<FEngineTestHarness>(Options);
		UquilvaneGameInstance* GameInstance = Cast<UquilvaneGameInstance>(Harness->GetGameInstance());
		// Loaded before the clock starts, so reading the table is not part of the result.
		UDataTable* Table = LoadObject<UDataTable>(nullptr, TablePath.c_str());
		if (!Harness->GetWorld() || !GameInstance || !Table)
		{
			State.SkipWithError("the project did not boot");
			break;
		}
		FActorSpawnParameters Params;
		// Deferred construction leaves room to set the table and the blank-sequence switch before
		// begin-play reads them.
		Params.bDeferConstruction = true;
		ADemoSequencer* Sequencer = Harness->GetWorld()->SpawnActor<ADemoSequencer>(Params);
		Sequencer->DemoSequence = Table;
		Sequencer->bStartWithBlankSequence = false;
		// Booting may already have advanced the frame counter, so frames are counted from here.
		const uint64 FirstFrame = Harness->GetLoop().GetFrameCount();

		const auto Start = FClock::now();
		// If the programme is ready when this returns, the loop never ticks and the iteration adds
		// zero frames. Otherwise the engine ticks one frame at a time, and the limit of a million
		// frames ends a run that would never become ready.
		Sequencer->PostActorConstruction();
		while (!Sequencer->bReadyForDemo && Harness->GetLoop().GetFrameCount() - FirstFrame < 1000000) Harness->Tick(1);
		State.SetIterationTime(std::chrono::duration<double>(FClock::now() - Start).count());

		if (!Sequencer->bReadyForDemo)
		{
			State.SkipWithError("the programme never became ready");
			break;
		}
		// These totals read the sequencer and the game instance, so they come before the harness
		// is destroyed.
		Frames += (double)(Harness->GetLoop().GetFrameCount() - FirstFrame);
		Steps += Sequencer->DemoActions.Num();
		Triggers += GameInstance->GetMusicTriggers().Num();
		Loads += Sequencer->AssetCount;
		// The engine goes first, and only then is the content it was using unloaded.
		Harness.reset();
		UnloadGameContent();
	}
	// At least one, so the averages never divide by zero.
	const double N = (double)std::max<benchmark::IterationCount>(State.iterations(), 1);
	State.counters["frames"] = Frames / N;
	State.counters["steps"] = Steps / N;
	State.counters["loads"] = Loads / N;
	State.counters["triggers"] = Triggers / N;
}

void BM_OneRowToReady(benchmark::State& State) { RunToReady(State, "DT_One"); }
void BM_ThousandRowsToReady(benchmark::State& State) { RunToReady(State, "DT_Thousand"); }
void BM_ThousandRowsWithoutAssetsToReady(benchmark::State& State) { RunToReady(State, "DT_ThousandNoAssets"); }

// Manual time makes the library report what SetIterationTime was given. Five repetitions of five
// iterations boot the engine 25 times, and FMedianReporter keeps the median of the repetitions.
BENCHMARK(BM_OneRowToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ThousandRowsToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ThousandRowsWithoutAssetsToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
}

int main(int argc, char** argv)
{
	// Keeps engine log lines out of the printed report.
	FLog::SetConsoleOutput(false);
	benchmark::Initialize(&argc, argv);
	FMedianReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	// A benchmark filter can leave the one-row run out; the medians are then printed without a
	// ratio. With 2 ms for one row and 500 ms for a thousand, the line ends in 250.0x.
	const auto Base = Reporter.Medians.find("BM_OneRowToReady");
	for (const auto& [Name, Ms] : Reporter.Medians)
	{
		std::printf("%-40s median %.3f ms from begin-play to ready", Name.c_str(), Ms);
		if (Base != Reporter.Medians.end() && Name != Base->first && Base->second > 0.0) std::printf(", %.1fx the one-row programme", Ms / Base->second);
		std::printf("\n");
	}
	benchmark::Shutdown();
	return 0;
}
