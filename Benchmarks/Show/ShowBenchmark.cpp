// The bundled show as a person starts it, in fixed step headless: from process
// start to the programme sequencer's ready state, and the whole show as a
// ratio of its wall time to the music it plays.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using FClock = std::chrono::steady_clock;

const fs::path& WorkDir()
{
	static const fs::path Dir = [] {
		fs::path D = fs::temp_directory_path() / ("bf_show_bench_" + std::to_string(getpid()));
		fs::create_directories(D);
		return D;
	}();
	return Dir;
}

// Starts the show with the given switches, its output to a log file.
pid_t StartShow(const std::vector<std::string>& Switches)
{
	std::vector<std::string> Args = {BF_SHOW_EXE, std::string(BF_SOURCE_ROOT) + "/brinefold.uproject", "-fps=60"};
	Args.insert(Args.end(), Switches.begin(), Switches.end());
	std::vector<char*> Argv;
	for (std::string& A : Args) Argv.push_back(A.data());
	Argv.push_back(nullptr);
	posix_spawn_file_actions_t Files;
	posix_spawn_file_actions_init(&Files);
	posix_spawn_file_actions_addopen(&Files, STDOUT_FILENO, (WorkDir() / "show.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_adddup2(&Files, STDOUT_FILENO, STDERR_FILENO);
	pid_t Pid = -1;
	if (posix_spawn(&Pid, Argv[0], &Files, nullptr, Argv.data(), environ) != 0) Pid = -1;
	posix_spawn_file_actions_destroy(&Files);
	return Pid;
}

bool IsReady(const nlohmann::json& J) { return J.value("event", "") == "OnScreenMessage" && J.value("key", -1) == 252; }

// The trace is read through a pipe as the engine flushes it each frame; the
// clock stops at the line that says the programme is ready, and the run is ended there.
void BM_ProcessStartToReady(benchmark::State& State)
{
	const fs::path Fifo = WorkDir() / "ready.fifo";
	for (auto _ : State)
	{
		fs::remove(Fifo);
		if (mkfifo(Fifo.c_str(), 0600) != 0) { State.SkipWithError("mkfifo failed"); return; }
		const auto Start = FClock::now();
		const pid_t Pid = StartShow({"-nosound", "-trace=" + Fifo.string()});
		if (Pid < 0) { State.SkipWithError("cannot start the show"); return; }
		std::ifstream Trace(Fifo);
		bool bReady = false;
		for (std::string Line; !bReady && std::getline(Trace, Line);) bReady = IsReady(nlohmann::json::parse(Line, nullptr, false));
		const double Seconds = std::chrono::duration<double>(FClock::now() - Start).count();
		kill(Pid, SIGKILL);
		int Status = 0;
		waitpid(Pid, &Status, 0);
		if (!bReady) { State.SkipWithError("the show ended before its programme was ready"); return; }
		State.SetIterationTime(Seconds);
	}
}

// Args: 0 renders the sound to nothing, 1 mixes it into a WAV file as the
// main command does without a display.
void BM_WholeShow(benchmark::State& State)
{
	const fs::path TraceFile = WorkDir() / "show.trace.jsonl", Wav = WorkDir() / "show.wav";
	double Music = 0.0;
	for (auto _ : State)
	{
		const auto Start = FClock::now();
		const pid_t Pid = StartShow({State.range(0) ? "-audiofile=" + Wav.string() : std::string("-nosound"), "-trace=" + TraceFile.string(),
		                             "-maxframes=18000"});
		if (Pid < 0) { State.SkipWithError("cannot start the show"); return; }
		int Status = 0;
		waitpid(Pid, &Status, 0);
		const double Seconds = std::chrono::duration<double>(FClock::now() - Start).count();
		if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) { State.SkipWithError("the show did not end at its Quit step"); return; }
		// The music played: from the sound's start to the Quit step, in game time.
		double SoundStart = -1.0, Quit = -1.0;
		std::ifstream In(TraceFile);
		for (std::string Line; std::getline(In, Line);)
		{
			const nlohmann::json J = nlohmann::json::parse(Line, nullptr, false);
			const std::string E = J.value("event", "");
			if (E == "SoundPlay" && SoundStart < 0.0) SoundStart = J.value("time", 0.0);
			if (E == "QuitRequested") Quit = J.value("time", 0.0);
		}
		if (SoundStart < 0.0 || Quit <= SoundStart) { State.SkipWithError("no music or no quit in the trace"); return; }
		Music = Quit - SoundStart;
		State.SetIterationTime(Seconds);
		State.counters["ratio_to_music"] = benchmark::Counter(Seconds / Music, benchmark::Counter::kAvgIterations);
	}
	State.counters["music_s"] = Music;
}

BENCHMARK(BM_ProcessStartToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeShow)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
}

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::error_code Ec;
	fs::remove_all(WorkDir(), Ec);
	return 0;
}
