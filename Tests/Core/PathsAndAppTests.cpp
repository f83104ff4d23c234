/*
 * Checks the project name, path helpers, file reading and writing, GUIDs and log output against
 * fixed inputs. Project and engine folders are global state from which other folders derive, so
 * tests that set them hold an FPathsGuard, which acts when it leaves scope. The log test joins
 * several parts: it sets the project path, opens the default log, writes, closes and reads the
 * file back.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"
#include "LogCapture.h"
#include "Misc/App.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/OutputDevice.h"
#include "Misc/Paths.h"
#include "TestTempDir.h"

namespace
{
// Read during static initialisation, before main and before any engine start.
const FString GProjectNameAtStaticInit = FApp::GetProjectName();

// Restores the project and engine folders a test changes.
struct FPathsGuard
{
	// Read when the guard is constructed, so the guard must be declared before the first
	// SetProjectFilePath call in a test.
	FString Project = FPaths::GetProjectFilePath();
	~FPathsGuard()
	{
		FPaths::SetProjectFilePath(Project);
		FPaths::SetEngineDir("");
	}
};
}

TEST(FApp, ProjectNameIsDataOfTheBuildFromProcessStart)
{
	EXPECT_EQ(GProjectNameAtStaticInit, "brinefold");
	EXPECT_STREQ(FApp::GetProjectName(), "brinefold");
	// Compiles only while GetProjectName can be evaluated as a constant expression, so the name
	// cannot depend on start-up order.
	static_assert(FApp::GetProjectName()[0] == 'b', "known at compile time");
}

TEST(FPaths, ProjectFoldersDeriveFromTheDescriptor)
{
	FPathsGuard Guard;
	FPaths::SetProjectFilePath("/srv/show/brinefold.uproject");
	EXPECT_EQ(FPaths::ProjectDir(), "/srv/show/");
	EXPECT_EQ(FPaths::ProjectConfigDir(), "/srv/show/Config/");
	EXPECT_EQ(FPaths::ProjectContentDir(), "/srv/show/Content/");
	EXPECT_EQ(FPaths::ProjectSavedDir(), "/srv/show/Saved/");
	EXPECT_EQ(FPaths::ProjectLogDir(), "/srv/show/Saved/Logs/");
	EXPECT_EQ(FPaths::ProjectPluginsDir(), "/srv/show/Plugins/");
	EXPECT_EQ(FPaths::EngineDir(), "/srv/show/Engine/");
	EXPECT_EQ(FPaths::EngineConfigDir(), "/srv/show/Engine/Config/");
	EXPECT_EQ(FPaths::EngineShadersDir(), "/srv/show/Engine/Shaders/");
	// An explicit engine folder replaces the one derived from the project, and the missing
	// trailing slash is added.
	FPaths::SetEngineDir("/opt/layer");
	EXPECT_EQ(FPaths::EngineContentDir(), "/opt/layer/Content/");

	// A relative descriptor path is made absolute once, at the time it is set.
	FPaths::SetProjectFilePath("sub/../game.uproject");
	EXPECT_FALSE(FPaths::IsRelative(FPaths::ProjectDir()));
	EXPECT_TRUE(FPaths::ProjectDir().EndsWith("/"));
	EXPECT_FALSE(FPaths::ProjectDir().Contains(".."));
}

TEST(FPaths, FilenameHelpers)
{
	// Parts are joined by exactly one slash, even where both sides bring their own.
	EXPECT_EQ(FPaths::Combine("a", "b/", "/c.txt"), "a/b/c.txt");
	EXPECT_EQ(FPaths::Combine("", "b"), "b");
	EXPECT_EQ(FPaths::GetCleanFilename("/x/y/song.v2.wav"), "song.v2.wav");
	EXPECT_EQ(FPaths::GetBaseFilename("/x/y/song.v2.wav"), "song.v2");
	// With false the folder is kept and only the extension goes; the dot in x.d belongs to a
	// folder and must not be taken for an extension.
	EXPECT_EQ(FPaths::GetBaseFilename("/x.d/y/song.wav", false), "/x.d/y/song");
	EXPECT_EQ(FPaths::GetBaseFilename("/x.d/noext"), "noext");
	EXPECT_EQ(FPaths::GetExtension("/x.d/song.WAV"), "WAV");
	EXPECT_EQ(FPaths::GetExtension("/x.d/song.wav", true), ".wav");
	EXPECT_EQ(FPaths::GetExtension("/x.d/noext"), "");
	EXPECT_EQ(FPaths::GetPath("/x/y/song.wav"), "/x/y");
	EXPECT_EQ(FPaths::GetPath("song.wav"), "");
	FString P = "a\\b\\c";
	FPaths::NormalizeFilename(P);
	EXPECT_EQ(P, "a/b/c");
	EXPECT_TRUE(FPaths::IsRelative("Content/x"));
	EXPECT_FALSE(FPaths::IsRelative("/Content/x"));
}

TEST(FPaths, IsUnderDirectoryRefusesEscapes)
{
	struct FCase { const char* Path; const char* Dir; bool bUnder; };
	const FCase Cases[] = {
		{"/p/Content/Maps/a.json", "/p/Content", true},
		{"/p/Content/Maps/a.json", "/p/Content/", true},
		{"/p/Content", "/p/Content", true},
		{"/p/Content/./Maps/../b.json", "/p/Content", true},
		{"/p/Content/../Config/x.ini", "/p/Content", false},
		{"/p/Content/../../etc/passwd", "/p/Content", false},
		{"/p/ContentX/a", "/p/Content", false},   // a sibling sharing the prefix
		{"/../../p/Content/a", "/p/Content", false},
		{"/p/Content\\..\\Config", "/p/Content", false},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(FPaths::IsUnderDirectory(C.Path, C.Dir), C.bUnder) << C.Path << " under " << C.Dir;
}

TEST(FFileHelper, RoundTripsTextAndBytesAndReportsMissingFiles)
{
	FTestTempDir Tmp;
	const FString File = Tmp / "deep/er/file.txt";
	ASSERT_TRUE(FFileHelper::SaveStringToFile("line one\nline two", *File));
	EXPECT_TRUE(FPaths::FileExists(File));
	EXPECT_TRUE(FPaths::DirectoryExists(FPaths::GetPath(File)));
	EXPECT_FALSE(FPaths::FileExists(FPaths::GetPath(File)));
	FString Text;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *File));
	EXPECT_EQ(Text, "line one\nline two");

	Tmp.Write("bom.txt", "\xEF\xBB\xBFhello");
	ASSERT_TRUE(FFileHelper::LoadFileToString(Text, (Tmp / "bom.txt").c_str()));
	EXPECT_EQ(Text, "hello");
	TArray<uint8> Bytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, (Tmp / "bom.txt").c_str()));
	// Three bytes of byte order mark plus five of text: the byte loader keeps the mark that the
	// string loader strips.
	EXPECT_EQ(Bytes.Num(), 8);

	Text = "kept";
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, (Tmp / "missing.txt").c_str()));
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, Tmp.Dir().c_str()));
}

TEST(FGuid, NewGuidsAreValidDistinctAndRoundTripThroughText)
{
	FGuid Zero;
	EXPECT_FALSE(Zero.IsValid());
	TSet<FGuid> Seen;
	for (int I = 0; I < 1000; ++I)
	{
		const FGuid G = FGuid::NewGuid();
		ASSERT_TRUE(G.IsValid());
		bool bAlready = false;
		Seen.Add(G, &bAlready);
		ASSERT_FALSE(bAlready);
	}
	const FGuid G(0x01234567u, 0x89ABCDEFu, 0xDEADBEEFu, 0x0000000Fu);
	// Each 32-bit word prints as eight upper-case digits with leading zeros, so 0xF becomes
	// 0000000F.
	EXPECT_EQ(G.ToString(), "0123456789ABCDEFDEADBEEF0000000F");
	FGuid Back;
	ASSERT_TRUE(FGuid::Parse(G.ToString(), Back));
	EXPECT_EQ(Back, G);
	EXPECT_EQ(GetTypeHash(Back), GetTypeHash(G));
	ASSERT_TRUE(FGuid::Parse("{01234567-89ab-cdef-dead-beef0000000f}", Back));
	EXPECT_EQ(Back, G);
	EXPECT_FALSE(FGuid::Parse("0123456789ABCDEFDEADBEEF0000000G", Back));
	EXPECT_FALSE(FGuid::Parse("0123", Back));
}

TEST(FLog, DefaultFileIsNamedAfterTheProjectUnderSavedLogs)
{
	FTestTempDir Tmp;
	// Declared after Tmp, so it is destroyed first and the path is restored while the temp folder
	// object still exists.
	FPathsGuard Guard;
	FPaths::SetProjectFilePath(Tmp / "brinefold.uproject");
	ASSERT_TRUE(FLog::OpenDefaultFile());
	UE_LOG(LogTemp, Log, "to the file %d", 42);
	// Closed before reading, so that buffered text has reached the file.
	FLog::CloseFile();
	FString Text;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Text, (Tmp / "Saved/Logs/brinefold.log").c_str()));
	EXPECT_TRUE(Text.Contains("to the file 42"));
}

TEST(FStringOutputDevice, CollectsLines)
{
	FStringOutputDevice Out;
	Out.Log("first");
	Out.Logf("second %d", 2);
	EXPECT_EQ(static_cast<const FString&>(Out), "first\nsecond 2\n");
}
