/*
 * Runs the executable as a child process and collects its exit code, log, trace and wall time.
 * RunExecutable blocks until the child ends and only then reads the two files back, so neither is
 * read half written.
 */
#include "ShowRun.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

// The pointers lead into Trace and dangle once it is changed or the run is destroyed.
std::vector<const nlohmann::json*> FShowRun::Named(const std::string& Event) const
{
	std::vector<const nlohmann::json*> Out;
	for (const nlohmann::json& J : Trace)
		if (J.value("event", "") == Event) Out.push_back(&J);
	return Out;
}

// A file that cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& P)
{
	std::ifstream In(P, std::ios::binary);
	std::stringstream S;
	S << In.rdbuf();
	return S.str();
}

// A missing file gives an empty trace, but a malformed line throws from the parser.
std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& P)
{
	std::vector<nlohmann::json> Trace;
	std::ifstream In(P);
	for (std::string Line; std::getline(In, Line);)
		if (!Line.empty()) Trace.push_back(nlohmann::json::parse(Line));
	return Trace;
}

// A child killed by signal 9 gives 137.
int ExitCodeOf(int WaitStatus)
{
	return WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : 128 + WTERMSIG(WaitStatus);
}

FShowRun RunExecutable(const std::filesystem::path& ProjectFile, const std::filesystem::path& WorkDir, const std::vector<std::string>& Switches)
{
	FShowRun Run;
	const std::filesystem::path TraceFile = WorkDir / "show.trace.jsonl", LogFile = WorkDir / "show.log";
	std::vector<std::string> Args = {BF_EXE_PATH, ProjectFile.string(), "-trace=" + TraceFile.string()};
	Args.insert(Args.end(), Switches.begin(), Switches.end());
	std::vector<char*> Argv;
	// Argv borrows the strings' buffers, so Args must stay unchanged until the spawn.
	for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
	Argv.push_back(nullptr);
	posix_spawn_file_actions_t Files;
	posix_spawn_file_actions_init(&Files);
	posix_spawn_file_actions_addopen(&Files, STDOUT_FILENO, LogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	// Must follow the open above, or stderr would go to the parent's stdout instead of the log.
	posix_spawn_file_actions_adddup2(&Files, STDOUT_FILENO, STDERR_FILENO);
	const auto Start = std::chrono::steady_clock::now();
	pid_t Pid = 0;
	const int SpawnError = posix_spawn(&Pid, Argv[0], &Files, nullptr, Argv.data(), environ);
	posix_spawn_file_actions_destroy(&Files);
	// ExitCode stays -1 here, as no child ran.
	if (SpawnError != 0)
	{
		Run.Log = "cannot start " + Args[0];
		return Run;
	}
	int Status = 0;
	waitpid(Pid, &Status, 0);
	Run.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	Run.ExitCode = ExitCodeOf(Status);
	Run.Log = ReadText(LogFile);
	Run.Trace = ReadTrace(TraceFile);
	return Run;
}
