/*
 * Merges an ini fragment into the Game config, then checks which values reach the default object
 * of a config class, which keys are refused with a warning, and that a new instance starts from
 * the same values. The merge must come before the default object is read, and the log listener
 * must be active across that read to catch the warnings. A second pass validates section names
 * against known classes.
 */
#include <gtest/gtest.h>
#include "ReflectionFixtures.h"
#include "Misc/ConfigCacheIni.h"

TEST(ObjectConfig, DefaultObjectReadsItsSectionAndInstancesCopyIt)
{
	TArray<FString> Warnings;
	int32 H = FLog::AddListener([&](const FLogLine& L) { if (L.Verbosity <= ELogVerbosity::Warning) Warnings.Add(FString(L.Message)); });
	GConfig->FindOrAddConfigFile("Game").CombineFromBuffer(
		"[/Script/TestModule.TestConfigThing]\n"
		"Number=42\n"
		"Text=\"from ini, with comma\"\n"
		"bFlag=maybe\n"
		"Ratio=2.0\n"
		"Mystery=1\n"
		"+List=None\n"
		"[/Script/TestModule.NoSuchClass]\n"
		"A=1\n",
		"test.ini");
	const UTestConfigThing* CDO = GetDefault<UTestConfigThing>();
	FLog::RemoveListener(H);
	EXPECT_EQ(CDO->Number, 42);
	EXPECT_EQ(CDO->Text, FString("from ini, with comma"));
	EXPECT_TRUE(CDO->bFlag);              // bad value: default kept
	EXPECT_FLOAT_EQ(CDO->Ratio, 0.5f);    // not a config property
	// One "+List" line gives one element, even though its value is None.
	EXPECT_EQ(CDO->List.Num(), 1);
	auto Mentions = [&](const char* S) { return Warnings.ContainsByPredicate([&](const FString& W) { return W.Contains(S); }); };
	EXPECT_TRUE(Mentions("bFlag=maybe"));
	EXPECT_TRUE(Mentions("Ratio is not a config property"));
	EXPECT_TRUE(Mentions("Mystery is not a config property"));

	UTestConfigThing* Instance = NewObject<UTestConfigThing>();
	EXPECT_EQ(Instance->Number, 42);
	EXPECT_EQ(Instance->Text, FString("from ini, with comma"));

	// Mentions reads Warnings by reference, so without this reset the checks below could match
	// messages from the first pass.
	Warnings.Reset();
	H = FLog::AddListener([&](const FLogLine& L) { if (L.Verbosity <= ELogVerbosity::Warning) Warnings.Add(FString(L.Message)); });
	ValidateConfigClassSections();
	FLog::RemoveListener(H);
	EXPECT_TRUE(Mentions("NoSuchClass"));
	EXPECT_FALSE(Mentions("TestConfigThing"));
}
