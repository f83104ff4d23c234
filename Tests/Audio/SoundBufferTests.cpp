/*
 * Writes small sound files, loads them at 48 kHz and checks the decoded buffer, or the error when
 * loading fails. Bad files must give no buffer and exactly one logged error that names the path.
 * Good files are judged by length, pitch and level where resampling or lossy coding changes the
 * samples, and sample by sample where neither does.
 */
#include "AudioLog.h"
#include "AudioTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>

using namespace AudioTest;

namespace
{
std::vector<float> Sine(int64 Frames, int Channels, double Hz, int Rate, float Amplitude = 0.5f)
{
	// Samples are interleaved, and each channel is shifted by one radian more than the one before,
	// so stereo channels do not hold the same data.
	std::vector<float> Out((size_t)(Frames * Channels));
	for (int64 I = 0; I < Frames; ++I)
		for (int C = 0; C < Channels; ++C)
			Out[(size_t)(I * Channels + C)] = Amplitude * (float)std::sin(2.0 * M_PI * Hz * (double)I / Rate + C);
	return Out;
}

// Rising zero crossings of channel 0.
int CountRisingCrossings(const FSoundBuffer& B)
{
	int N = 0;
	const int Ch = B.GetNumChannels();
	// Starts at 1 because each step looks back one frame. Zero counts as risen, so a wave that
	// touches exactly 0.0 on its way up is counted once.
	for (int64 I = 1; I < B.GetNumFrames(); ++I)
		if (B.GetData()[(I - 1) * Ch] < 0.0f && B.GetData()[I * Ch] >= 0.0f) ++N;
	return N;
}

struct FErrorLog
{
	FErrorLog()
	{
		// The listener keeps this pointer, so the destructor has to remove it, or later log lines
		// would reach a dead object.
		Handle = FLog::AddListener([this](const FLogLine& L) {
			if (std::string(L.Category) == "LogAudio" && L.Verbosity == ELogVerbosity::Error) Lines.push_back(L.Message);
		});
	}
	~FErrorLog() { FLog::RemoveListener(Handle); }
	int32 Handle;
	std::vector<std::string> Lines;
};
}

struct FBadFile
{
	const char* Name;
	std::function<void(const std::string& Path, const FTempDir& Dir)> Make;
};

void PrintTo(const FBadFile& C, std::ostream* Os) { *Os << C.Name; }

class SoundBufferBadFileTest : public ::testing::TestWithParam<FBadFile>
{
};

TEST_P(SoundBufferBadFileTest, FailsWithALoggedError)
{
	FTempDir Dir;
	const std::string Path = Dir.File(std::string(GetParam().Name) + ".wav");
	GetParam().Make(Path, Dir);
	// Created after Make has run, so that errors logged while the file is prepared do not count.
	FErrorLog Log;
	EXPECT_FALSE(FSoundBuffer::LoadFromFile(Path.c_str(), 48000));
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_NE(Log.Lines[0].find(Path), std::string::npos) << Log.Lines[0];
}

// Missing writes nothing at all, while NoFrames is a well-formed file with zero frames, which has
// to fail like the damaged ones.
INSTANTIATE_TEST_SUITE_P(Files, SoundBufferBadFileTest,
	::testing::Values(FBadFile{"Missing", [](const std::string&, const FTempDir&) {}},
		FBadFile{"Empty", [](const std::string& P, const FTempDir&) { std::ofstream(P, std::ios::binary); }},
		FBadFile{"Text", [](const std::string& P, const FTempDir&) { std::ofstream(P) << "this is not a sound file at all, only text\n"; }},
		FBadFile{"TruncatedHeader",
			[](const std::string& P, const FTempDir& Dir) {
				const std::string Good = Dir.File("good.wav");
				WriteSound(Good, std::vector<float>(4800, 0.25f), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
				std::ifstream In(Good, std::ios::binary);
				std::string Bytes((std::istreambuf_iterator<char>(In)), {});
				// A plain PCM WAV header takes 44 bytes, so 30 bytes end inside the format chunk.
				// The temporary stream closes at the end of the statement, so the bytes are on
				// disk before loading starts.
				std::ofstream(P, std::ios::binary) << Bytes.substr(0, 30);
			}},
		FBadFile{"NoFrames", [](const std::string& P, const FTempDir&) { WriteSound(P, {}, 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16); }}),
	[](const ::testing::TestParamInfo<FBadFile>& I) { return std::string(I.param.Name); });

struct FFormatCase
{
	const char* Name;
	const char* Extension;
	int Format;
	int Channels;
	int Rate;
};

void PrintTo(const FFormatCase& C, std::ostream* Os) { *Os << C.Name; }

class SoundBufferFormatTest : public ::testing::TestWithParam<FFormatCase>
{
};

// Each container decodes to interleaved float at the device rate with its tone intact.
TEST_P(SoundBufferFormatTest, DecodesAndResamplesToTheDeviceRate)
{
	const FFormatCase C = GetParam();
	FTempDir Dir;
	const std::string Path = Dir.File(std::string("tone.") + C.Extension);
	ASSERT_TRUE(WriteSound(Path, Sine(C.Rate, C.Channels, 1000.0, C.Rate), C.Channels, C.Rate, C.Format));
	const TSharedPtr<const FSoundBuffer> B = FSoundBuffer::LoadFromFile(Path.c_str(), 48000);
	ASSERT_TRUE(B);
	EXPECT_EQ(B->GetNumChannels(), C.Channels);
	EXPECT_EQ(B->GetSampleRate(), 48000);
	EXPECT_EQ(B->GetSourceSampleRate(), C.Rate);
	// The source is one second long at its own rate, so 22050 or 44100 frames must become about
	// 48000; two frames of slack allow for the resampler's edges.
	EXPECT_NEAR((double)B->GetNumFrames(), 48000.0, 2.0) << "one second at the device rate";
	EXPECT_NEAR(CountRisingCrossings(*B), 1000, 2) << "the tone keeps its pitch";
	double Sum = 0;
	for (int64 I = 0; I < B->GetNumFrames(); ++I) Sum += (double)B->GetData()[I * C.Channels] * B->GetData()[I * C.Channels];
	// The RMS of a sine is its amplitude over the square root of 2, here about 0.354. The
	// tolerance leaves room for lossy Vorbis.
	EXPECT_NEAR(std::sqrt(Sum / (double)B->GetNumFrames()), 0.5 / std::sqrt(2.0), 0.03) << "the level survives decoding";
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundBufferFormatTest,
	::testing::Values(FFormatCase{"Wav16At44100", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
		FFormatCase{"FlacAt48000", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000},
		FFormatCase{"FlacAt22050", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 22050},
		FFormatCase{"OggVorbisAt44100", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100}),
	[](const ::testing::TestParamInfo<FFormatCase>& I) { return std::string(I.param.Name); });

TEST(SoundBuffer, LosslessDecodeAtTheDeviceRateKeepsEverySample)
{
	FTempDir Dir;
	const std::string Path = Dir.File("exact.flac");
	std::vector<float> Source(1000);
	// Whole multiples of 1/32768 between -1000 and 1000 fit 16 bits exactly. The step of 37 gives
	// 1000 different values, so a shifted or repeated sample would show.
	for (int I = 0; I < 1000; ++I) Source[(size_t)I] = (float)((I * 37) % 2001 - 1000) / 32768.0f;
	ASSERT_TRUE(WriteSound(Path, Source, 1, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
	const TSharedPtr<const FSoundBuffer> B = FSoundBuffer::LoadFromFile(Path.c_str(), 48000);
	ASSERT_TRUE(B);
	ASSERT_EQ(B->GetNumFrames(), 1000);
	for (int I = 0; I < 1000; ++I) ASSERT_EQ(B->GetData()[I], Source[(size_t)I]) << I;
}
