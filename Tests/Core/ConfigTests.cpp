/*
 * Checks how ini text turns into sections whose keys hold lists of values, and how several texts
 * are layered. CombineFromBuffer applies one text to an FConfigFile and returns the number of
 * lines it refused; FConfigCacheIni keeps one such file per config name and merges the engine's
 * Base ini first, then the project's Default ini. Later edits act on the values left by earlier
 * ones, so load order decides the result. The last test runs this on the global GConfig and resets
 * it afterwards.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"
#include "LogCapture.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "TestTempDir.h"

namespace
{
TArray<FString> Values(const FConfigFile& File, const char* Section, const char* Key)
{
	TArray<FString> Out;
	File.GetArray(Section, Key, Out);
	return Out;
}
}

// The prefix decides the edit: none replaces the whole list, + adds a value that is not yet there,
// . adds even a duplicate, - removes every equal value and ! empties the list. In the "minus
// removes that value" row the list is a, b, a before -K=a and just b after it.
TEST(FConfigFile, PrefixesEditTheValuesOfAKey)
{
	struct FCase { const char* Name; const char* Text; TArray<FString> Expected; };
	const FCase Cases[] = {
		{"set replaces", "[S]\nK=a\nK=b\n", {"b"}},
		{"plus appends once", "[S]\n+K=a\n+K=b\n+K=a\n", {"a", "b"}},
		{"plus after set", "[S]\nK=a\n+K=b\n", {"a", "b"}},
		{"dot appends duplicates", "[S]\n.K=a\n.K=a\n", {"a", "a"}},
		{"minus removes that value", "[S]\n+K=a\n+K=b\n.K=a\n-K=a\n", {"b"}},
		{"minus of an absent value", "[S]\n+K=a\n-K=z\n", {"a"}},
		{"bang clears", "[S]\n+K=a\n+K=b\n!K=ClearArray\n+K=c\n", {"c"}},
		{"keys ignore case", "[S]\n+k=a\n+K=b\n", {"a", "b"}},
		{"value is trimmed", "[S]\n  K =   spaced out  \n", {"spaced out"}},
		{"empty value", "[S]\nK=\n", {""}},
	};
	for (const FCase& C : Cases)
	{
		FLogCapture Log;
		FConfigFile File;
		EXPECT_EQ(File.CombineFromBuffer(C.Text, "case.ini"), 0) << C.Name;
		EXPECT_EQ(Values(File, "S", "K"), C.Expected) << C.Name;
		EXPECT_EQ(Log.Warnings(), 0) << C.Name;
	}
}

TEST(FConfigFile, ClearedKeyStaysListedWithNoValues)
{
	FConfigFile File;
	File.CombineFromBuffer("[S]\n+List=a\nOther=1\n!List=ClearArray\n", "x.ini");
	// Lower case finds [S], so section names ignore case.
	const FConfigSection* S = File.FindSection("s");
	ASSERT_NE(S, nullptr);
	ASSERT_EQ(S->GetEntries().Num(), 2);
	EXPECT_EQ(S->GetEntries()[0].Key, FName("List"));
	EXPECT_TRUE(S->GetEntries()[0].Values.IsEmpty()); // emptied on purpose, not absent
	FString V;
	EXPECT_FALSE(File.GetString("S", "List", V));
	TArray<FName> Keys;
	// GetKeys leaves out a key without values, though GetEntries still lists it: two entries, one
	// key.
	S->GetKeys(Keys);
	EXPECT_EQ(Keys, TArray<FName>{FName("Other")});
}

TEST(FConfigFile, QuotedValuesStructTextAndComments)
{
	FLogCapture Log;
	FConfigFile File;
	// Some lines end in \r\n; the \r must not become part of a value such as L_DemoScene.
	const char* Text =
		"; leading comment\n"
		"# another\n"
		"\n"
		"[/Script/quilvane.quilvaneSettings]\r\n"
		"DemoLevel=L_DemoScene\r\n"
		"Title=\"Brine ; fold \\\"live\\\"\\tend\"\n"
		"Path=\"C:\\Show\\x\"\n"
		"+ConsoleCommandList=t.MaxFPS 60\n"
		"Curve=(A=1,B=(X=1,Y=\"a)b\"),C=\"(\")\n"
		"Inline=value ; not a comment\n"
		"   ; indented comment\n"
		"[Other]\n"
		"Number=42\n"
		"Ratio=0.25\n"
		"Flag=True\n";
	EXPECT_EQ(File.CombineFromBuffer(Text, "q.ini"), 0);
	EXPECT_EQ(Log.Warnings(), 0);
	FString V;
	ASSERT_TRUE(File.GetString("/Script/quilvane.quilvaneSettings", "DemoLevel", V));
	EXPECT_EQ(V, "L_DemoScene");
	ASSERT_TRUE(File.GetString("/Script/quilvane.quilvaneSettings", "Title", V));
	EXPECT_EQ(V, "Brine ; fold \"live\"\tend");
	ASSERT_TRUE(File.GetString("/Script/quilvane.quilvaneSettings", "Path", V));
	EXPECT_EQ(V, "C:\\Show\\x"); // unknown escapes keep their backslash
	ASSERT_TRUE(File.GetString("/Script/quilvane.quilvaneSettings", "Curve", V));
	// Struct text is kept as written, quotes included. Brackets inside quotes do not count, or the
	// "(" in C would leave the value unbalanced.
	EXPECT_EQ(V, "(A=1,B=(X=1,Y=\"a)b\"),C=\"(\")");
	ASSERT_TRUE(File.GetString("/Script/quilvane.quilvaneSettings", "Inline", V));
	EXPECT_EQ(V, "value ; not a comment");
	EXPECT_EQ(Values(File, "/Script/quilvane.quilvaneSettings", "ConsoleCommandList"), TArray<FString>{"t.MaxFPS 60"});

	int32 I = 0;
	float F = 0;
	double D = 0;
	bool B = false;
	EXPECT_TRUE(File.GetInt("Other", "Number", I));
	EXPECT_EQ(I, 42);
	EXPECT_TRUE(File.GetFloat("Other", "Ratio", F));
	EXPECT_FLOAT_EQ(F, 0.25f);
	EXPECT_TRUE(File.GetDouble("Other", "Number", D));
	EXPECT_DOUBLE_EQ(D, 42.0);
	EXPECT_TRUE(File.GetBool("Other", "Flag", B));
	EXPECT_TRUE(B);
	// A value of the wrong kind is reported and not read.
	I = 7;
	EXPECT_FALSE(File.GetInt("Other", "Ratio", I));
	EXPECT_EQ(I, 7);
	EXPECT_EQ(Log.Warnings(), 1);
}

TEST(FConfigFile, MalformedLinesAreLoggedWithLineNumberAndSkipped)
{
	const char* Text =
		"Orphan=1\n"                 // 1: before any section
		"[Good]\n"                   // 2
		"A=1\n"                      // 3
		"no equals sign\n"           // 4
		"=nokey\n"                   // 5
		"+=nokey\n"                  // 6
		"Q=\"open\n"                 // 7
		"R=\"closed\" trailing\n"    // 8
		"S=(A=1,B=(X=2)\n"           // 9
		"B=2\n"                      // 10
		"[Broken\n"                  // 11
		"Lost=1\n"                   // 12: no section after a broken header
		"[]\n"                       // 13
		"[Good]\n"                   // 14
		"C=3\n";                     // 15
	FLogCapture Log;
	FConfigFile File;
	EXPECT_EQ(File.CombineFromBuffer(Text, "bad.ini"), 10);
	for (int Line : {1, 4, 5, 6, 7, 8, 9, 11, 12, 13})
	{
		const std::string Where = "bad.ini(" + std::to_string(Line) + ")";
		EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {Where.c_str()}), 1) << Where;
	}
	EXPECT_EQ(Log.Warnings(), 10);
	for (const FLogCapture::FLine& L : Log.Lines) EXPECT_EQ(L.Category, "LogConfig");

	// Everything else loaded.
	TArray<FString> Keys;
	TArray<FString> Names;
	File.GetSectionNames(Names);
	EXPECT_EQ(Names, TArray<FString>{"Good"});
	TArray<FName> KeyNames;
	// The second [Good] header continues the first section, so C joins A and B.
	File.FindSection("Good")->GetKeys(KeyNames);
	EXPECT_EQ(KeyNames, (TArray<FName>{FName("A"), FName("B"), FName("C")}));
}

TEST(FConfigCacheIni, BaseThenDefaultHierarchyPerName)
{
	FTestTempDir Tmp;
	Tmp.Write("Engine/Config/BaseGame.ini",
		"[/Script/quilvane.quilvaneSettings]\n"
		"bUseLoadingScreen=True\n"
		"+ConsoleCommandList=t.MaxFPS 60\n"
		"+ConsoleCommandList=r.Base 1\n"
		"DemoLevel=L_Base\n");
	Tmp.Write("Project/Config/DefaultGame.ini",
		"[/Script/quilvane.quilvaneSettings]\n"
		"DemoLevel=L_DemoScene\n"
		"-ConsoleCommandList=r.Base 1\n"
		"+ConsoleCommandList=t.MaxFPS 60\n"
		"+ConsoleCommandList=r.Project 2\n"
		"[Extra]\n"
		"X=1\n");
	Tmp.Write("Project/Config/DefaultEngine.ini", "[Core.Log]\nLogTemp=Verbose\n");

	FConfigCacheIni Cache;
	// Input has no file in either folder and Engine has just the project's, so the loads must
	// accept missing layers.
	for (const char* Name : {"Engine", "Game", "Input"})
		Cache.LoadHierarchy(Name, Tmp / "Engine/Config", Tmp / "Project/Config");

	FString V;
	ASSERT_TRUE(Cache.GetString("/Script/quilvane.quilvaneSettings", "DemoLevel", V, "Game"));
	EXPECT_EQ(V, "L_DemoScene");
	bool B = false;
	EXPECT_TRUE(Cache.GetBool("/Script/quilvane.quilvaneSettings", "bUseLoadingScreen", B, "Game"));
	EXPECT_TRUE(B);
	TArray<FString> List;
	// Base leaves t.MaxFPS 60 and r.Base 1. The project removes r.Base 1, its repeated t.MaxFPS 60
	// adds nothing, and r.Project 2 is appended, so two remain.
	EXPECT_EQ(Cache.GetArray("/Script/quilvane.quilvaneSettings", "ConsoleCommandList", List, "Game"), 2);
	EXPECT_EQ(List, (TArray<FString>{"t.MaxFPS 60", "r.Project 2"}));

	EXPECT_EQ(Cache.FindConfigFile("Game")->GetSourceFiles().Num(), 2);
	EXPECT_EQ(Cache.FindConfigFile("Engine")->GetSourceFiles().Num(), 1);
	EXPECT_TRUE(Cache.DoesSectionExist("Core.Log", "Engine"));
	EXPECT_FALSE(Cache.DoesSectionExist("Core.Log", "Game"));
	EXPECT_FALSE(Cache.DoesSectionExist("Anything", "Input"));
	EXPECT_FALSE(Cache.GetString("Extra", "X", V, "NoSuchConfig"));

	TArray<FString> Keys;
	ASSERT_TRUE(Cache.GetSectionKeys("/Script/quilvane.quilvaneSettings", Keys, "Game"));
	// Keys stay in the order they first appeared: DemoLevel is third from the base file although
	// the project sets it first.
	EXPECT_EQ(Keys, (TArray<FString>{"bUseLoadingScreen", "ConsoleCommandList", "DemoLevel"}));
	TArray<FString> Lines;
	ASSERT_TRUE(Cache.GetSection("Extra", Lines, "Game"));
	EXPECT_EQ(Lines, TArray<FString>{"X=1"});
}

TEST(FConfigCacheIni, GlobalConfigLoadsFromTheProjectFolders)
{
	FTestTempDir Tmp;
	Tmp.Write("Engine/Config/BaseInput.ini", "[Keys]\nQuit=Escape\n");
	Tmp.Write("Config/DefaultInput.ini", "[Keys]\n+Extra=F1\n");
	// The config folders are derived from the project path, so it is swapped for the load and put
	// back before an assertion can leave the test.
	const FString OldProject = FPaths::GetProjectFilePath();
	FPaths::SetProjectFilePath(Tmp / "brinefold.uproject");
	FConfigCacheIni::InitializeConfigSystem();
	FPaths::SetProjectFilePath(OldProject);

	ASSERT_NE(GConfig, nullptr);
	FString V;
	EXPECT_TRUE(GConfig->GetString("Keys", "Quit", V, GInputIni));
	EXPECT_EQ(V, "Escape");
	EXPECT_TRUE(GConfig->GetString("Keys", "Extra", V, GInputIni));
	EXPECT_EQ(V, "F1");
	EXPECT_NE(GConfig->FindConfigFile(GEngineIni), nullptr);
	EXPECT_NE(GConfig->FindConfigFile(GGameIni), nullptr);
	GConfig->Reset();
}
