/*
 * Checks that the command line selects the audio device and its settings, first through the parser
 * alone and then through a whole engine. The engine test ticks a fixed number of frames, shuts
 * down and only then opens the WAV file that was written. The file must therefore be complete once
 * the device has closed.
 */
#include "AudioDeviceManager.h"
#include "AudioTestSupport.h"
#include "EngineTestHarness.h"
#include "LogCapture.h"
#include <gtest/gtest.h>

struct FCommandLineCase
{
	const char* Name;
	const char* CommandLine;
	EAudioDeviceType Type;
	const char* OutputPath;
	// Frames per second of the fixed step, or 0 to render by delta time.
	int32 FixedStepFps;
	int32 Errors;
};

void PrintTo(const FCommandLineCase& C, std::ostream* Os) { *Os << C.Name; }

class AudioCommandLineTest : public ::testing::TestWithParam<FCommandLineCase>
{
};

TEST_P(AudioCommandLineTest, PicksTheDeviceTheCommandLineNames)
{
	const FCommandLineCase Case = GetParam();
	FLogCapture Log;
	FAudioDeviceSettings Settings;
	EXPECT_EQ(FAudioDeviceManager::ParseCommandLine(Case.CommandLine, Settings), Case.Type);
	EXPECT_EQ(Settings.OutputPath, FString(Case.OutputPath));
	EXPECT_EQ(Settings.FixedStepFramesPerSecond, Case.FixedStepFps);
	// A refused path logs one error and yields the null device, not the default SDL one.
	EXPECT_EQ(Log.Errors(), Case.Errors);
}

// 29.97 is not a whole rate and so leaves the fixed step at 0. Saved/../../out.wav is refused
// because it climbs one folder above where it starts.
INSTANTIATE_TEST_SUITE_P(Cases, AudioCommandLineTest,
	::testing::Values(FCommandLineCase{"Default", "", EAudioDeviceType::SDL, "", 0, 0},
		FCommandLineCase{"NoSound", "-nosound -fps=30", EAudioDeviceType::Null, "", 30, 0},
		// The harness always passes -nosound; a file asked for still gets written.
		FCommandLineCase{"FileWinsOverNoSound", "-fps=60 -nosound -audiofile=Saved/out.wav", EAudioDeviceType::WavWriter, "Saved/out.wav", 60, 0},
		FCommandLineCase{"FractionalFpsRendersByDeltaTime", "-nosound -fps=29.97", EAudioDeviceType::Null, "", 0, 0},
		FCommandLineCase{"ClimbingPathRefused", "-audiofile=Saved/../../out.wav", EAudioDeviceType::Null, "", 0, 1},
		FCommandLineCase{"EmptyPathRefused", "-audiofile=", EAudioDeviceType::Null, "", 0, 1}),
	[](const ::testing::TestParamInfo<FCommandLineCase>& I) { return std::string(I.param.Name); });

// The engine opens the device at start-up; in fixed step the WAV writer holds
// exactly the samples of the frames run, and the device closes at shut-down.
TEST(AudioEngineTest, TheEngineWritesEachFramesSamplesToTheAudioFile)
{
	// Declared outside the inner scope so that the folder outlives the engine and the file can be
	// read back.
	AudioTest::FTempDir Dir;
	const std::string Wav = Dir.File("out.wav");
	{
		FEngineTestHarness::FOptions Options;
		Options.ProjectDir = Dir.File("Project").c_str();
		std::filesystem::create_directories(Dir.File("Project"));
		Options.FixedFps = 30;
		Options.ExtraCommandLine = FString("-audiofile=") + Wav.c_str();
		FEngineTestHarness Engine(Options);
		ASSERT_TRUE(Engine.IsRunning());
		FAudioDevice* Device = FAudioDeviceManager::GetMainAudioDevice();
		ASSERT_TRUE(Device);
		EXPECT_EQ(Device->GetType(), EAudioDeviceType::WavWriter);
		// 48000 / 30 is 1600 samples a frame, so 45 frames give 72000, which is 1.5 s.
		Engine.Tick(45);
		EXPECT_EQ(Device->GetSamplePosition(), 45 * 1600);
		Engine.Shutdown();
		EXPECT_EQ(FAudioDeviceManager::GetMainAudioDevice(), nullptr);
	}
	SF_INFO Info{};
	SNDFILE* File = sf_open(Wav.c_str(), SFM_READ, &Info);
	ASSERT_TRUE(File);
	EXPECT_EQ(Info.frames, 45 * 1600);
	EXPECT_EQ(Info.channels, 2);
	EXPECT_EQ(Info.samplerate, 48000);
	sf_close(File);
}
