/*
 * Checks name comparison, which ignores case but keeps each spelling, and string searching and
 * splitting.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"

TEST(FName, EqualityIgnoresCaseAndEachKeepsItsSpelling)
{
	FName A("DemoLevel_NameTest");
	FName B("demolevel_nametest");
	EXPECT_EQ(A, B);
	EXPECT_STREQ(*A.ToString(), "DemoLevel_NameTest");
	EXPECT_STREQ(*B.ToString(), "demolevel_nametest");
	EXPECT_NE(A, FName("DemoLevel_Other"));
}

TEST(FName, EmptyAndNoneAreNone)
{
	EXPECT_TRUE(FName("").IsNone());
	EXPECT_TRUE(FName("none").IsNone());
	EXPECT_TRUE(NAME_None.IsNone());
	EXPECT_FALSE(FName("x").IsNone());
	EXPECT_EQ(FName(), NAME_None);
}

TEST(FString, SearchAndSplit)
{
	FString S("/Game/Maps/L_Sub");
	EXPECT_TRUE(S.EndsWith("/l_sub"));
	EXPECT_FALSE(S.EndsWith("/l_sub", ESearchCase::CaseSensitive));
	FString L, R;
	// FromEnd cuts at the last slash, which itself goes to neither half.
	ASSERT_TRUE(S.Split("/", &L, &R, ESearchCase::IgnoreCase, ESearchDir::FromEnd));
	EXPECT_EQ(L, FString("/Game/Maps"));
	EXPECT_EQ(R, FString("L_Sub"));
	TArray<FString> Parts;
	// True drops the empty piece between the commas, leaving a and b; false keeps it, giving
	// three.
	EXPECT_EQ(FString("a,,b").ParseIntoArray(Parts, ",", true), 2);
	EXPECT_EQ(FString("a,,b").ParseIntoArray(Parts, ",", false), 3);
}
