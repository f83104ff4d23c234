/*
 * Loads sound waves from JSON descriptors and checks both the decoded result and what a bad source
 * file leaves behind. The fixture mounts a temporary folder as a package root; a test writes a
 * descriptor there, loads it by object path through the asset loader, then reads the wave and the
 * captured log. The mount has to exist before the load. The last test loads the project's own
 * music asset from its Content folder.
 */
#include "AudioTestSupport.h"
#include "Engine/AssetLoader.h"
#include "LogCapture.h"
#include "Misc/PackageName.h"
#include "Misc/Paths.h"
#include "Sound/SoundWave.h"
#include <fstream>
#include <gtest/gtest.h>

using namespace AudioTest;

// Sound assets loaded from descriptors in a test's own mount point, "/AudioTest/".
class SoundWaveAssetTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FPackageName::RegisterMountPoint("/AudioTest/", Dir.File("").c_str());
		FAssetLoader::RegisterHooks();
	}
	void TearDown() override { FPackageName::UnRegisterMountPoint("/AudioTest/", Dir.File("").c_str()); }

	void WriteDescriptor(const std::string& Name, const std::string& SourceFile) const
	{
		std::ofstream(Dir.File(Name + ".json")) << R"({ "Class": "/Script/Engine.SoundWave", "Properties": { "SourceFile": ")" << SourceFile
		                                        << R"(" } })";
	}
	// An object path names the package and then the object in it, so "Tone" becomes
	// "/AudioTest/Tone.Tone". Cast turns a null or differently typed asset into null, which the
	// callers assert on.
	USoundWave* Load(const std::string& Name) const
	{
		const std::string Path = "/AudioTest/" + Name + "." + Name;
		return Cast<USoundWave>(FAssetLoader::LoadAsset(Path.c_str()));
	}

	// Built before SetUp and destroyed after TearDown, so the folder outlives the mount that
	// points to it.
	FTempDir Dir;
	FLogCapture Log;
};

TEST_F(SoundWaveAssetTest, DecodesTheFileItsDescriptorNamesBesideIt)
{
	ASSERT_TRUE(WriteSound(Dir.File("Tone.flac"), Ramp(44100, 1e-5f), 1, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
	WriteDescriptor("Tone", "Tone.flac");
	USoundWave* Wave = Load("Tone");
	ASSERT_TRUE(Wave);
	EXPECT_TRUE(Wave->IsPlayable());
	EXPECT_EQ(Wave->SampleRate, 44100);
	EXPECT_EQ(Wave->NumChannels, 1);
	EXPECT_NEAR(Wave->GetDuration(), 1.0f, 1e-3f);
	EXPECT_EQ(Wave->GetSoundBuffer(48000)->GetSampleRate(), 48000) << "resampled to the device rate";
	EXPECT_EQ(Log.Warnings(), 0);
}

struct FBadSoundCase
{
	const char* Name;
	const char* SourceFile;
	const char* FileText; // written beside the descriptor when set
	const char* Logged;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const FBadSoundCase& C, std::ostream* Os) { *Os << C.Name; }

class BadSoundWaveTest : public SoundWaveAssetTest, public ::testing::WithParamInterface<FBadSoundCase>
{
};

// The asset loads, the failure is logged, and the wave plays nothing.
TEST_P(BadSoundWaveTest, LeavesTheWaveWithoutABuffer)
{
	const FBadSoundCase Case = GetParam();
	// With a null text no file is made, so the two refused paths write nothing outside Dir.
	if (Case.FileText) std::ofstream(Dir.File(Case.SourceFile)) << Case.FileText;
	// Named after the case: a loaded package stays in memory.
	WriteDescriptor(Case.Name, Case.SourceFile);
	USoundWave* Wave = Load(Case.Name);
	ASSERT_TRUE(Wave);
	EXPECT_FALSE(Wave->IsPlayable());
	EXPECT_EQ(Wave->GetSoundBuffer(48000), nullptr);
	EXPECT_EQ(Wave->GetDuration(), 0.0f);
	EXPECT_GE(Log.Count(ELogVerbosity::Warning, {Case.Logged}), 1);
}

// The case name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadSoundWaveTest,
	::testing::Values(FBadSoundCase{"Missing", "Nowhere.ogg", nullptr, "Nowhere.ogg"},
		FBadSoundCase{"Undecodable", "Noise.wav", "this is not a sound file", "Noise.wav"},
		FBadSoundCase{"ClimbsOut", "../Outside.wav", nullptr, "refused"},
		FBadSoundCase{"Absolute", "/tmp/Outside.wav", nullptr, "refused"},
		FBadSoundCase{"NoFile", "", nullptr, "names no SourceFile"}),
	[](const ::testing::TestParamInfo<FBadSoundCase>& I) { return std::string(I.param.Name); });

// The show's own music asset, as the game instance loads it.
TEST(SoundWaveContentTest, TheDemoMusicAssetDecodesItsOggFile)
{
	const FString Content = FPaths::Combine(BF_SOURCE_ROOT, "Content");
	FPackageName::RegisterMountPoint("/Game/", Content);
	FAssetLoader::RegisterHooks();
	USoundWave* Music = LoadObject<USoundWave>(nullptr, "/Game/Audio/DemoMusic.DemoMusic");
	ASSERT_TRUE(Music);
	EXPECT_EQ(Music->NumChannels, 2);
	EXPECT_EQ(Music->SampleRate, 48000);
	ASSERT_TRUE(Music->GetSoundBuffer(48000));
	// Asked for at the asset's own rate, so an exact count can be expected: 5164800 / 48000 is
	// 107.6 seconds.
	EXPECT_EQ(Music->GetSoundBuffer(48000)->GetNumFrames(), 5164800);
	FPackageName::UnRegisterMountPoint("/Game/", Content);
}
