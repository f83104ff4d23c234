#pragma once
// The real executable run on a project, with what the run left behind.
#include <nlohmann/json.hpp>
#include <filesystem>
#include <string>
#include <vector>

struct FShowRun
{
	int ExitCode = -1;
	std::vector<nlohmann::json> Trace;
	std::string Log;
	double WallSeconds = 0.0;

	std::vector<const nlohmann::json*> Named(const std::string& Event) const;
};

std::string ReadText(const std::filesystem::path& P);
// The events of a JSON-lines trace file, in order.
std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& P);
// The exit code of a waited-for child (128 + the signal when one ended it).
int ExitCodeOf(int WaitStatus);

// Runs the executable on ProjectFile with Switches and a trace, both its
// trace and its output written into WorkDir.
FShowRun RunExecutable(const std::filesystem::path& ProjectFile, const std::filesystem::path& WorkDir, const std::vector<std::string>& Switches);
