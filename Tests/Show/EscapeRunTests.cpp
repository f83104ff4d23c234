#include <gtest/gtest.h>
#include "TestTempDir.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <vector>

// The real executable on a small show: one map, the framework game instance
// and plug-in (its escape assets), fixed step at 60 frames per second, no sound,
// rendered off-screen at a small size.
namespace
{
struct FRun
{
	int ExitCode = -1;
	std::vector<nlohmann::json> Trace;
	// From the log's last line: "Exit: code C after N frames".
	int FramesRun = -1;
};

FRun Run(const std::string& ProjectFile, const FTestTempDir& Scratch, const std::string& Switches);

FRun RunShow(const FTestTempDir& Project, const std::string& Switches)
{
	Project.Write("brinefold.uproject", R"({ "FileVersion": 3, "Modules": [], "Plugins": [ { "Name": "quilvane", "Enabled": true } ] })");
	Project.Write("Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_Esc\n"
	                                          "GameInstanceClass=/Script/quilvane.quilvaneGameInstance\n");
	std::filesystem::copy_file(std::filesystem::path(BF_SOURCE_ROOT) / "Config/DefaultInput.ini", Project / "Config/DefaultInput.ini",
	                           std::filesystem::copy_options::overwrite_existing);
	Project.Write("Content/Maps/L_Esc.json", R"({"Class": "/Script/Engine.World"})");
	std::filesystem::create_directories(Project / "Plugins");
	std::filesystem::create_directory_symlink(std::filesystem::path(BF_SOURCE_ROOT) / "Plugins/quilvane", Project / "Plugins/quilvane");
	return Run(Project / "brinefold.uproject", Project, Switches);
}

// The project's descriptor run with the switches; trace and output go to Scratch.
FRun Run(const std::string& ProjectFile, const FTestTempDir& Project, const std::string& Switches)
{
	const std::string TraceFile = Project / "trace.jsonl";
	const std::string Command = std::string("'") + BF_EXE_PATH + "' '" + ProjectFile +
	                            "' -fps=60 -nosound -RenderOffscreen -ResX=160 -ResY=90 -trace='" + TraceFile + "' " + Switches + " > '" +
	                            (Project / "out.txt") + "' 2>&1";
	FRun Run;
	const int Status = std::system(Command.c_str());
	Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	std::ifstream In(TraceFile);
	for (std::string Line; std::getline(In, Line);)
		if (!Line.empty()) Run.Trace.push_back(nlohmann::json::parse(Line));
	std::ifstream Out(Project / "out.txt");
	for (std::string Line; std::getline(Out, Line);)
	{
		const size_t At = Line.find("Exit: code ");
		int Code = 0, Frames = 0;
		if (At != std::string::npos && std::sscanf(Line.c_str() + At, "Exit: code %d after %d frames", &Code, &Frames) == 2) Run.FramesRun = Frames;
	}
	return Run;
}

int64_t IndexOf(const FRun& Run, const char* Event)
{
	for (size_t I = 0; I < Run.Trace.size(); ++I)
		if (Run.Trace[I].value("event", "") == Event) return (int64_t)I;
	return -1;
}

struct FEscapeCase
{
	const char* Name;
	bool bBundledShow;
	const char* At;
	int ExpectedFrame;
};
void PrintTo(const FEscapeCase& C, std::ostream* Os) { *Os << C.Name; }

class EscapeRun : public ::testing::TestWithParam<FEscapeCase>
{
};

TEST_P(EscapeRun, QuitsOnTheFrameOfThePressWithExitCodeZero)
{
	const FEscapeCase& Case = GetParam();
	FTestTempDir Project;
	const std::string Switches = std::string("-maxframes=600 -input=Escape@") + Case.At;
	const FRun Run = Case.bBundledShow ? ::Run(std::string(BF_SOURCE_ROOT) + "/brinefold.uproject", Project, Switches) : RunShow(Project, Switches);
	ASSERT_EQ(Run.ExitCode, 0);
	const int64_t Action = IndexOf(Run, "InputAction");
	const int64_t Quit = IndexOf(Run, "QuitRequested");
	ASSERT_GE(Action, 0);
	ASSERT_GE(Quit, 0);
	EXPECT_LT(Action, Quit);
	EXPECT_EQ(Run.Trace[Action]["trigger"], "Started");
	EXPECT_EQ(Run.Trace[Action]["action"], "IA_quilvane_escdemo");
	EXPECT_EQ(Run.Trace[Action]["frame"], Case.ExpectedFrame);
	EXPECT_EQ(Run.Trace[Quit]["frame"], Case.ExpectedFrame);
	EXPECT_EQ(Run.Trace[Quit]["command"], "quit");
	// The frame of the press is the last one.
	EXPECT_EQ(Run.FramesRun, Case.ExpectedFrame);
}

// Frame N runs at N/60 s: the press is due in the first frame reaching its time.
// The bundled show boots in frame 0 and travels to its demo level in frame 1.
INSTANTIATE_TEST_SUITE_P(Times, EscapeRun,
                         ::testing::Values(FEscapeCase{"OnAFrame", false, "2", 120}, FEscapeCase{"BetweenFrames", false, "1.01", 61},
                                           FEscapeCase{"BundledShowAtBoot", true, "0", 1},
                                           FEscapeCase{"BundledShowInTheDemoLevel", true, "2", 120}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(EscapeRunWithoutInput, RunsToTheFrameLimitWithoutAnAction)
{
	FTestTempDir Project;
	const FRun Run = RunShow(Project, "-maxframes=90");
	EXPECT_EQ(Run.ExitCode, 2);
	EXPECT_EQ(IndexOf(Run, "InputAction"), -1);
	EXPECT_EQ(IndexOf(Run, "QuitRequested"), -1);
	EXPECT_EQ(Run.FramesRun, 90);
}
}
