// End-to-end timing of the bundled show: runs the real executable off-screen in
// fixed step at 60 frames per second and checks its trace against the
// programme table the demo level's sequencer plays, read from the content
// itself, so the checks follow the programme rather than restate it.
#include <gtest/gtest.h>
#include "ShowRun.h"
#include "TestTempDir.h"
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using FJson = nlohmann::json;

// "/Game/Maps/L_DemoScene.L_DemoScene" -> Content/Maps/L_DemoScene.json of the project.
fs::path DescriptorFile(const fs::path& Project, std::string ObjectPath)
{
	ObjectPath = ObjectPath.substr(0, ObjectPath.find('.'));
	const std::string Mount = "/Game/";
	if (ObjectPath.rfind(Mount, 0) != 0) return {};
	return Project / "Content" / (ObjectPath.substr(Mount.size()) + ".json");
}

std::string ObjectName(const std::string& ObjectPath)
{
	const size_t Dot = ObjectPath.rfind('.');
	return Dot == std::string::npos ? ObjectPath.substr(ObjectPath.rfind('/') + 1) : ObjectPath.substr(Dot + 1);
}

std::string PackageName(const std::string& ObjectPath) { return ObjectPath.substr(0, ObjectPath.find('.')); }

// The data table's CSV form: a header row, then one row per line; quoted cells
// may hold commas, line breaks and doubled quotes.
std::vector<std::vector<std::string>> ParseCsv(const std::string& Text)
{
	std::vector<std::vector<std::string>> Rows(1);
	std::string Cell;
	bool bQuoted = false, bCellStarted = false;
	auto EndCell = [&] { Rows.back().push_back(Cell); Cell.clear(); bCellStarted = false; };
	for (size_t I = 0; I < Text.size(); ++I)
	{
		const char C = Text[I];
		if (bQuoted)
		{
			if (C == '"' && I + 1 < Text.size() && Text[I + 1] == '"') { Cell += '"'; ++I; }
			else if (C == '"') bQuoted = false;
			else Cell += C;
			continue;
		}
		if (C == '"') { bQuoted = true; bCellStarted = true; }
		else if (C == ',') EndCell();
		else if (C == '\n' || C == '\r')
		{
			if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
			if (bCellStarted || !Cell.empty() || !Rows.back().empty()) EndCell();
			if (!Rows.back().empty()) Rows.emplace_back();
		}
		else { Cell += C; bCellStarted = true; }
	}
	if (bCellStarted || !Cell.empty() || !Rows.back().empty()) EndCell();
	if (Rows.back().empty()) Rows.pop_back();
	return Rows;
}

struct FRow
{
	std::string Name;
	int Bar = 0;
	int Beat = 0;
	std::string Action;
	std::string AssetPath;
	std::string ReferenceRow;
};

// What the show plays: its music settings from the game instance class of the
// project's config, and the programme of the demo level's sequencer.
struct FShowContent
{
	double MusicTempo = 0.0;
	int StartMusicBar = 0;
	std::vector<FRow> Programme;
};

std::string IniValue(const std::string& Ini, const std::string& Key)
{
	std::smatch M;
	const std::regex Re("(^|\\n)" + Key + "=([^\\r\\n]*)");
	return std::regex_search(Ini, M, Re) ? M[2].str() : std::string();
}

FShowContent ReadShowContent(const fs::path& Project)
{
	FShowContent Out;
	const std::string EngineIni = ReadText(Project / "Config/DefaultEngine.ini");
	std::string GameInstanceClass = IniValue(EngineIni, "GameInstanceClass");
	const FJson GameInstance = FJson::parse(ReadText(DescriptorFile(Project, GameInstanceClass)));
	const FJson& Defaults = GameInstance.at("Defaults");
	Out.MusicTempo = Defaults.at("MusicTempo").get<double>();
	Out.StartMusicBar = Defaults.at("startMusicBar").get<int>();

	const std::string GameIni = ReadText(Project / "Config/DefaultGame.ini");
	const std::string DemoLevel = IniValue(GameIni, "DemoLevel");
	const FJson Map = FJson::parse(ReadText(Project / "Content/Maps" / (DemoLevel + ".json")));
	std::string TablePath;
	for (const FJson& O : Map.at("Objects"))
		if (O.value("Class", "") == "/Script/quilvane.DemoSequencer") TablePath = O.at("Properties").at("DemoSequence").get<std::string>();
	const fs::path TableFile = DescriptorFile(Project, TablePath);
	const FJson Table = FJson::parse(ReadText(TableFile));
	const auto Csv = ParseCsv(ReadText(TableFile.parent_path() / Table.at("Properties").at("SourceFile").get<std::string>()));
	if (Csv.empty()) return Out;
	std::map<std::string, size_t> Column;
	for (size_t I = 0; I < Csv[0].size(); ++I) Column[I == 0 ? "Name" : Csv[0][I]] = I;
	for (size_t R = 1; R < Csv.size(); ++R)
	{
		const auto& C = Csv[R];
		auto Cell = [&](const char* Key) { auto It = Column.find(Key); return It != Column.end() && It->second < C.size() ? C[It->second] : std::string(); };
		FRow Row{Cell("Name"), std::atoi(Cell("Bar").c_str()), std::atoi(Cell("Beat").c_str()), Cell("Action"), Cell("AssetPath"), Cell("ReferenceRow")};
		const std::string Prefix = "EQuilvaneSequenceType::";
		if (Row.Action.rfind(Prefix, 0) == 0) Row.Action = Row.Action.substr(Prefix.size());
		Out.Programme.push_back(Row);
	}
	return Out;
}

// The show at 60 frames per second, no sound, rendered off-screen at a small size.
FShowRun RunShow(const fs::path& Project, const fs::path& WorkDir, int MaxFrames)
{
	return RunExecutable(Project / "brinefold.uproject", WorkDir,
	                     {"-fps=60", "-nosound", "-RenderOffscreen", "-ResX=160", "-ResY=90", "-maxframes=" + std::to_string(MaxFrames)});
}

// A copy of the bundled project whose files a test may change; the plug-ins
// are shared through a link.
void CopyBundledProject(const FTestTempDir& Copy)
{
	const fs::path Source = BF_SOURCE_ROOT, Dir = Copy.Dir();
	fs::copy_file(Source / "brinefold.uproject", Dir / "brinefold.uproject");
	fs::copy(Source / "Config", Dir / "Config", fs::copy_options::recursive);
	fs::copy(Source / "Content", Dir / "Content", fs::copy_options::recursive);
	fs::create_directory_symlink(Source / "Plugins", Dir / "Plugins");
}

// The checks every programme must pass, whatever its rows.
void CheckShowTiming(const FShowContent& Show, const FShowRun& Run)
{
	ASSERT_FALSE(Show.Programme.empty());
	ASSERT_FALSE(Run.Trace.empty()) << Run.Log;
	EXPECT_EQ(Run.ExitCode, 0) << "the show must end at its Quit step\n" << Run.Log.substr(Run.Log.size() > 4000 ? Run.Log.size() - 4000 : 0);

	// The sound starts startMusicBar bars into the asset, as single-precision arithmetic gives it.
	const auto Sounds = Run.Named("SoundPlay");
	ASSERT_EQ(Sounds.size(), 1u);
	const float ExpectedStart = (240.0f / (float)Show.MusicTempo) * (float)Show.StartMusicBar;
	EXPECT_EQ((*Sounds[0])["startTime"].get<float>(), ExpectedStart) << std::setprecision(9) << (*Sounds[0])["startTime"].get<float>() << " s, not "
	                                                                 << ExpectedStart << " s";

	// The frame in which each beat of the music is delivered, by programme bar.
	std::map<std::pair<int, int>, uint64_t> BeatFrame;
	for (const FJson* B : Run.Named("Beat"))
	{
		const std::pair<int, int> Key{(*B)["bar"].get<int>() + Show.StartMusicBar, (*B)["beat"].get<int>()};
		ASSERT_FALSE(BeatFrame.count(Key)) << "bar " << Key.first << " beat " << Key.second << " delivered twice";
		BeatFrame[Key] = (*B)["frame"].get<uint64_t>();
	}

	const auto Ready = std::find_if(Run.Trace.begin(), Run.Trace.end(),
	                                [](const FJson& J) { return J.value("event", "") == "OnScreenMessage" && J.value("key", -2) == 252; });
	ASSERT_NE(Ready, Run.Trace.end()) << "the sequencer never became ready";
	const uint64_t ReadyFrame = (*Ready)["frame"].get<uint64_t>();

	std::map<std::string, bool> Loaded;
	for (const FJson* L : Run.Named("AssetLoaded")) Loaded[(*L)["path"].get<std::string>()] = (*L)["ok"].get<bool>();

	// Which row played which sequence, so that a stop knows what it stops.
	std::map<std::string, const FRow*> ByName;
	for (const FRow& R : Show.Programme) ByName[R.Name] = &R;
	auto HasPlayer = [&](const FRow& R) { return (R.Action == "PlaySequence" || R.Action == "PlaySequenceLoop") && Loaded[R.AssetPath]; };

	// Every effect the programme should have, as (event, frame, subject).
	struct FEffect { std::string Event; uint64_t Frame; std::string Subject; bool bVisible; };
	std::vector<FEffect> Expected;
	std::optional<uint64_t> QuitFrame;
	for (const FRow& R : Show.Programme)
	{
		const auto It = BeatFrame.find({R.Bar, R.Beat});
		const bool bActs = R.Action == "PlaySequence" || R.Action == "PlaySequenceLoop" || R.Action == "StopSequence" ||
		                   R.Action == "LoadLevel" || R.Action == "HideLevel" || R.Action == "Quit";
		if (!bActs) continue;
		ASSERT_NE(It, BeatFrame.end()) << R.Name << ": bar " << R.Bar << " beat " << R.Beat << " was never delivered";
		const uint64_t Frame = It->second;
		EXPECT_LT(ReadyFrame, Frame) << R.Name << ": the programme was not ready before its beat";
		if (R.Action == "PlaySequence" || R.Action == "PlaySequenceLoop")
		{
			ASSERT_TRUE(Loaded.count(R.AssetPath)) << R.Name << ": " << R.AssetPath << " was never loaded";
			if (Loaded[R.AssetPath]) Expected.push_back({"SequencePlay", Frame, ObjectName(R.AssetPath), false});
		}
		else if (R.Action == "StopSequence")
		{
			for (const FRow& Q : Show.Programme)
				if (Q.Name == R.ReferenceRow && HasPlayer(Q)) Expected.push_back({"SequenceStop", Frame, ObjectName(Q.AssetPath), false});
		}
		else if (R.Action == "LoadLevel" || R.Action == "HideLevel")
			Expected.push_back({"StreamingLevelVisibility", Frame, PackageName(R.AssetPath), R.Action == "LoadLevel"});
		else
		{
			Expected.push_back({"QuitRequested", Frame, "", false});
			QuitFrame = QuitFrame ? std::min(*QuitFrame, Frame) : Frame;
		}
	}
	ASSERT_TRUE(QuitFrame.has_value()) << "the programme has no Quit step";

	auto Subject = [](const FJson& J) {
		const std::string E = J.value("event", "");
		if (E == "SequencePlay" || E == "SequenceStop") return J.value("sequence", "");
		if (E == "StreamingLevelVisibility") return J.value("package", "");
		return std::string();
	};
	// The effects in the trace, in order, up to the quit; what ends with the world after it is not the programme's.
	struct FSeen { size_t Index; std::string Event; uint64_t Frame; std::string Subject; bool bVisible; bool bMatched = false; };
	std::vector<FSeen> Seen;
	for (size_t I = 0; I < Run.Trace.size(); ++I)
	{
		const FJson& J = Run.Trace[I];
		const std::string E = J.value("event", "");
		if (E == "SequencePlay" || E == "SequenceStop" || E == "StreamingLevelVisibility" || E == "QuitRequested")
			Seen.push_back({I, E, J["frame"].get<uint64_t>(), Subject(J), J.value("visible", false)});
		if (E == "QuitRequested") break;
	}
	// Each effect happens in the frame of its beat; effects of steps on one beat
	// happen in the order of their rows (level visibility is applied later in
	// the frame, so it is left out of the order).
	std::map<uint64_t, size_t> LastOrderedIndex;
	for (const FEffect& X : Expected)
	{
		auto It = std::find_if(Seen.begin(), Seen.end(), [&](const FSeen& S) {
			return !S.bMatched && S.Event == X.Event && S.Frame == X.Frame && S.Subject == X.Subject && S.bVisible == X.bVisible;
		});
		if (It == Seen.end())
		{
			ADD_FAILURE() << X.Event << " " << X.Subject << (X.Event == "StreamingLevelVisibility" ? (X.bVisible ? " shown" : " hidden") : "")
			              << " missing in frame " << X.Frame;
			continue;
		}
		It->bMatched = true;
		if (X.Event == "StreamingLevelVisibility") continue;
		auto [Last, bFirst] = LastOrderedIndex.try_emplace(X.Frame, It->Index);
		if (!bFirst)
		{
			EXPECT_LT(Last->second, It->Index) << X.Event << " " << X.Subject << " ran before a step listed above it on the same beat";
			Last->second = It->Index;
		}
	}
	// Nothing acts in another frame: once the programme is ready, what is left
	// is only the levels being hidden and the blank sequence stopping when the
	// first sequence plays.
	uint64_t FirstPlayFrame = UINT64_MAX;
	for (const FEffect& X : Expected)
		if (X.Event == "SequencePlay") FirstPlayFrame = std::min(FirstPlayFrame, X.Frame);
	const FJson* Blank = nullptr;
	for (const FJson* P : Run.Named("SequencePlay"))
		if ((*P)["frame"].get<uint64_t>() <= ReadyFrame) { Blank = P; break; }
	for (const FSeen& S : Seen)
	{
		if (S.bMatched || S.Frame <= ReadyFrame) continue;
		// Hiding every streaming level when ready is applied by the next frame's streaming update.
		if (S.Event == "StreamingLevelVisibility" && !S.bVisible && S.Frame == ReadyFrame + 1) continue;
		if (S.Event == "SequenceStop" && Blank && S.Subject == (*Blank)["sequence"].get<std::string>() && S.Frame == FirstPlayFrame) continue;
		ADD_FAILURE() << S.Event << " " << S.Subject << " in frame " << S.Frame << " matches no programme step";
	}

	// The show quits at its Quit step: nothing runs after the frame that follows it.
	EXPECT_LE(Run.Trace.back()["frame"].get<uint64_t>(), *QuitFrame + 1);
}

TEST(BundledShow, EveryStepActsInTheFrameOfItsBeatAndTheShowQuitsAtItsEnd)
{
	const fs::path Project = BF_SOURCE_ROOT;
	const FShowContent Show = ReadShowContent(Project);
	const FTestTempDir Work;
	const FShowRun Run = RunShow(Project, Work.Dir(), 60 * 300);
	CheckShowTiming(Show, Run);

	// The programme's own claims: the bundled show uses every acting step kind,
	// a step that does nothing, two steps on one beat and an asset that fails.
	std::set<std::string> Actions;
	std::map<std::pair<int, int>, int> PerBeat;
	for (const FRow& R : Show.Programme) { Actions.insert(R.Action); ++PerBeat[{R.Bar, R.Beat}]; }
	for (const char* A : {"PlaySequence", "PlaySequenceLoop", "StopSequence", "LoadLevel", "HideLevel", "Quit"}) EXPECT_TRUE(Actions.count(A)) << A;
	EXPECT_TRUE(Actions.count("None") || Actions.count("InitActor") || Actions.count("DestoryActor"));
	EXPECT_TRUE(std::any_of(PerBeat.begin(), PerBeat.end(), [](const auto& P) { return P.second > 1; }));
	EXPECT_EQ(Show.Programme.back().Action, "Quit");
	const auto Failed = std::find_if(Run.Trace.begin(), Run.Trace.end(), [](const FJson& J) {
		return J.value("event", "") == "AssetLoaded" && !J.value("ok", true) && J.value("path", "").rfind("/Game/", 0) == 0;
	});
	EXPECT_NE(Failed, Run.Trace.end()) << "no programme asset failed to load";
	std::cout << "[ show ] " << Run.Trace.back()["time"].get<double>() << " s of game time in " << Run.WallSeconds << " s\n";
}

// The same checks hold for another programme and start bar: tempo 100, the
// music from bar 7, a stop and a play on one beat, a stop of a looping
// sequence, a level shown and hidden, and an early quit.
TEST(BundledShow, ATestProgrammeFromBarSevenKeepsTheTiming)
{
	const FTestTempDir Copy;
	CopyBundledProject(Copy);
	FJson GameInstance = FJson::parse(ReadText(Copy / "Content/Blueprints/BP_DemoGameInstance.json"));
	GameInstance["Defaults"]["MusicTempo"] = 100.0;
	GameInstance["Defaults"]["startMusicBar"] = 7;
	Copy.Write("Content/Blueprints/BP_DemoGameInstance.json", GameInstance.dump(2));
	Copy.Write("Content/Data/DT_Programme.csv",
	           "---,Bar,Beat,Action,AssetPath,ReferenceRow\n"
	           "Loop,9,1,PlaySequenceLoop,/Game/Sequences/LS_Orbit.LS_Orbit,\n"
	           "Show,9,3,LoadLevel,/Game/Maps/L_Reef.L_Reef,\n"
	           "Idle,10,1,None,,\n"
	           "StopLoop,10,2,StopSequence,,Loop\n"
	           "Once,10,2,PlaySequence,/Game/Sequences/LS_Opening.LS_Opening,\n"
	           "Hide,11,4,HideLevel,/Game/Maps/L_Reef.L_Reef,\n"
	           "\"Quit, early\",12,1,Quit,,\n");
	const FShowContent Show = ReadShowContent(Copy.Dir());
	ASSERT_EQ(Show.StartMusicBar, 7);
	ASSERT_EQ(Show.Programme.size(), 7u);
	const FShowRun Run = RunShow(Copy.Dir(), Copy.Dir(), 60 * 60);
	CheckShowTiming(Show, Run);
	// The clock counts from bar 1, beat 1; the programme's bar 9 is its bar 2.
	const auto Beats = Run.Named("Beat");
	ASSERT_FALSE(Beats.empty());
	EXPECT_EQ((*Beats[0])["bar"], 1);
	EXPECT_EQ((*Beats[0])["beat"], 1);
}
}
