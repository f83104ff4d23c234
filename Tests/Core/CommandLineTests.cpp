/*
 * Checks how switches, values and tokens are read out of a command line and how an argument list
 * is joined into one. The parsing tests pass plain strings to FParse; the last test goes through
 * the global FCommandLine, building the line and parsing it back, so the quoting on one side has
 * to suit the reading on the other.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"

namespace
{
struct FParamCase
{
	const char* Line;
	const char* Switch;
	bool bExpected;
};
}

TEST(FParse, ParamIsTheSwitchTest)
{
	// A switch matches when '-' or '/' opens a word outside quotes and the name fills the rest of
	// that word, ignoring case. So "-1080" matches "1080", while "-10800" and "-r=1080" do not.
	const FParamCase Cases[] = {
		{"-quilvane", "quilvane", true},
		{"/QUILVANE", "quilvane", true},
		{"brinefold.uproject -Quilvane -fps=30", "quilvane", true},
		{"-fps=30\t/quilvane", "quilvane", true},
		{"-quilvanex", "quilvane", false},
		{"-xquilvane", "quilvane", false},
		{"quilvane", "quilvane", false},                  // no introducer
		{"--quilvane", "quilvane", false},
		{"-quilvane=1", "quilvane", false},               // a value, not the switch
		{"a-quilvane", "quilvane", false},                // introducer inside a word
		{"C:/data/quilvane", "quilvane", false},          // '/' inside a path
		{"\"-quilvane\"", "quilvane", false},             // quoted part
		{"-msg=\"say -quilvane now\"", "quilvane", false},
		{"-msg=\"quoted\" -quilvane", "quilvane", true},  // after the quotes close
		{"-1080", "1080", true},
		{"-10800", "1080", false},
		{"-r=1080", "1080", false},
		{"", "quilvane", false},
	};
	for (const FParamCase& C : Cases)
		EXPECT_EQ(FParse::Param(C.Line, C.Switch), C.bExpected) << "line: " << C.Line << " switch: " << C.Switch;
}

TEST(FParse, ValueReadsStringsNumbersAndBooleans)
{
	const char* Line = "game.uproject -fps=60 -Speed=1.5 -name=\"two words\" -dumpframes=/tmp/out -bad=x -audio=on -maxfps=5";
	FString S;
	EXPECT_TRUE(FParse::Value(Line, "name=", S));
	EXPECT_EQ(S, "two words");
	EXPECT_TRUE(FParse::Value(Line, "DUMPFRAMES=", S));
	EXPECT_EQ(S, "/tmp/out");

	int32 I = -1;
	EXPECT_TRUE(FParse::Value(Line, "fps=", I)); // not the "fps=" inside "-maxfps="
	EXPECT_EQ(I, 60);
	EXPECT_FALSE(FParse::Value(Line, "bad=", I)); // not a number: untouched
	EXPECT_EQ(I, 60);
	EXPECT_FALSE(FParse::Value(Line, "missing=", I));

	float F = 0;
	EXPECT_TRUE(FParse::Value(Line, "speed=", F));
	EXPECT_FLOAT_EQ(F, 1.5f);

	bool B = false;
	EXPECT_TRUE(FParse::Value(Line, "audio=", B));
	EXPECT_TRUE(B);
	EXPECT_TRUE(FParse::Bool("-vsync=False", "vsync=", B));
	EXPECT_FALSE(B);
	EXPECT_FALSE(FParse::Bool("-vsync=maybe", "vsync=", B));

	// A match inside a quoted part does not count.
	EXPECT_FALSE(FParse::Value("-msg=\"-fps=30\"", "fps=", I));
	// An unterminated quote takes the rest of the line.
	EXPECT_TRUE(FParse::Value("-title=\"open end", "title=", S));
	EXPECT_EQ(S, "open end");
}

TEST(FParse, TokenSplitsWordsAndGroupsQuotes)
{
	// Token moves Stream past the word it returns, so the calls below depend on their order.
	const char* Stream = "  r.SetRes   \"1920 x 1080\" -path=\"a b\"c \"say \\\"hi\\\"\"";
	FString T;
	ASSERT_TRUE(FParse::Token(Stream, T));
	EXPECT_EQ(T, "r.SetRes");
	ASSERT_TRUE(FParse::Token(Stream, T));
	EXPECT_EQ(T, "1920 x 1080");
	ASSERT_TRUE(FParse::Token(Stream, T));
	// Quotes may open in the middle of a word: they are dropped and the text around them is
	// joined.
	EXPECT_EQ(T, "-path=a bc");
	// The third argument lets \" inside quotes stand for a quote mark instead of closing the
	// group.
	ASSERT_TRUE(FParse::Token(Stream, T, true));
	EXPECT_EQ(T, "say \"hi\"");
	EXPECT_FALSE(FParse::Token(Stream, T));
}

TEST(FCommandLine, BuildFromArgVQuotesArgumentsWithSpacesSoSwitchesStillParse)
{
	const char* Args[] = {"/data/My Show/brinefold.uproject", "-title=A Title", "-quilvane"};
	FCommandLine::BuildFromArgV(3, Args);
	const FString Line = FCommandLine::Get();
	// Quoting starts after the '=', which leaves "title=" outside the quotes where Value can match
	// it; the path, which has no '=', is quoted whole.
	EXPECT_EQ(Line, "\"/data/My Show/brinefold.uproject\" -title=\"A Title\" -quilvane");
	FString Title;
	EXPECT_TRUE(FParse::Value(*Line, "title=", Title));
	EXPECT_EQ(Title, "A Title");
	EXPECT_TRUE(FParse::Param(*Line, "quilvane"));
	// The line is global, so it is emptied for the tests that follow.
	FCommandLine::Set("");
	EXPECT_FALSE(FParse::Param(FCommandLine::Get(), "quilvane"));
}
