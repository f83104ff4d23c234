// The bundled show rendered off-screen into PNG files, in fixed step at 60
// frames per second: through its loading screen, the blank sequence and the
// first programme steps (the opening on bar 4, the garden and the orbit on
// bar 7).
#include <gtest/gtest.h>
#include "DumpedFrames.h"
#include "ShowRun.h"
#include "TestTempDir.h"
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Past bar 7 (2.4 s a bar, the first step on bar 4 at about frame 146).
constexpr int MaxFrames = 660;

struct FDumpedFrame
{
	uint64_t Frame = 0;      // the engine frame of its FrameRendered event
	bool bLoading = false;   // drawn while the loading screen was up
	FImage Image;
};

uint64_t FrameOf(const FShowRun& Run, const char* Event, const char* Key, const char* Value)
{
	for (const nlohmann::json& J : Run.Trace)
		if (J.value("event", "") == Event && J.value(Key, "") == Value) return J["frame"].get<uint64_t>();
	return UINT64_MAX;
}

TEST(RenderedShow, FramesAreNeverBlankChangeOverTimeAndTheLoadingScreenDiffersFromTheShow)
{
	const FTestTempDir Work;
	const FShowRun Run = RunExecutable(fs::path(BF_SOURCE_ROOT) / "brinefold.uproject", Work.Dir(),
	                                   {"-fps=60", "-nosound", "-RenderOffscreen", "-ResX=320", "-ResY=180", "-dumpframes=" + (Work / "Frames"),
	                                    "-maxframes=" + std::to_string(MaxFrames)});
	ASSERT_EQ(Run.ExitCode, 2) << Run.Log.substr(Run.Log.size() > 4000 ? Run.Log.size() - 4000 : 0);
	const uint64_t OpeningFrame = FrameOf(Run, "SequencePlay", "sequence", "LS_Opening");
	const uint64_t OrbitFrame = FrameOf(Run, "SequencePlay", "sequence", "LS_Orbit");
	ASSERT_LT(OrbitFrame, (uint64_t)MaxFrames - 30) << "the run ends before the programme's first steps";

	// The n-th FrameRendered event is frame_n.png. The loading screen is up from
	// its widget's arrival until the sequencer reports taking it down.
	std::vector<FDumpedFrame> Frames;
	bool bLoading = false;
	for (const nlohmann::json& J : Run.Trace)
	{
		const std::string Event = J.value("event", "");
		if (Event == "WidgetAdded" && J.value("class", "") == "WBP_LoadingScreen_C") bLoading = true;
		if (Event == "OnScreenMessage" && J.value("key", 0) == 248) bLoading = false;
		if (Event != "FrameRendered") continue;
		FDumpedFrame F;
		F.Frame = J["frame"].get<uint64_t>();
		F.bLoading = bLoading;
		char Name[64];
		std::snprintf(Name, sizeof Name, "Frames/frame_%06zu.png", Frames.size() + 1);
		ASSERT_TRUE(ReadPng(Work / Name, F.Image)) << Name;
		ASSERT_EQ(F.Image.Width, 320) << Name;
		ASSERT_EQ(F.Image.Height, 180) << Name;
		EXPECT_GT(Variance(F.Image), 20.0) << Name << " (frame " << F.Frame << ") is blank";
		Frames.push_back(std::move(F));
	}
	ASSERT_GE(Frames.size(), (size_t)MaxFrames - 2);
	EXPECT_FALSE(fs::exists(Work / "Frames/frame_000000.png"));
	if (const char* Keep = std::getenv("BF_KEEP_FRAMES")) fs::copy(Work / "Frames", Keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive);

	std::vector<const FDumpedFrame*> Loading, Show;
	for (const FDumpedFrame& F : Frames) (F.bLoading ? Loading : Show).push_back(&F);
	ASSERT_FALSE(Loading.empty()) << "no frame was drawn under the loading screen";
	ASSERT_GT(Show.size(), (size_t)MaxFrames / 2);
	EXPECT_LT(Loading.back()->Frame, Show.front()->Frame) << "the loading screen came back";
	for (const FDumpedFrame* L : Loading)
		for (const FDumpedFrame* S : {Show.front(), Show[Show.size() / 2], Show.back()})
			EXPECT_GT(MeanAbsDifference(L->Image, S->Image), 10.0) << "loading frame " << L->Frame << " looks like show frame " << S->Frame;

	// The materials move with time, so no two frames of the show are the same,
	// even under the blank sequence's still camera, where only they move and
	// frames a second apart differ by over half a level on average.
	for (size_t I = 1; I < Show.size(); ++I)
		EXPECT_GT(MeanAbsDifference(Show[I - 1]->Image, Show[I]->Image), 0.0) << "frame " << Show[I]->Frame << " repeats the one before";
	for (size_t I = 60; I < Show.size(); I += 60)
		EXPECT_GT(MeanAbsDifference(Show[I - 60]->Image, Show[I]->Image), 0.25) << "frames " << Show[I - 60]->Frame << " and " << Show[I]->Frame;

	// A programme step that cuts to another camera changes the picture far
	// more than a frame of animation does.
	for (const uint64_t Step : {OpeningFrame, OrbitFrame})
	{
		const FDumpedFrame* Before = nullptr;
		const FDumpedFrame* After = nullptr;
		for (const FDumpedFrame& F : Frames)
		{
			if (F.Frame < Step) Before = &F;
			if (F.Frame > Step && !After) After = &F;
		}
		ASSERT_TRUE(Before && After) << "frame " << Step;
		EXPECT_GT(MeanAbsDifference(Before->Image, After->Image), 8.0) << "the cut in frame " << Step << " does not show";
	}
}
}
