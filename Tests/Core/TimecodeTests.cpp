/*
 * Checks conversion between frame numbers, timecode labels and seconds, above all drop-frame
 * counting at 30000/1001 and 60000/1001. Drop-frame skips labels, not frames: two at the lower
 * rate, four at the higher, at the start of each minute that is not a multiple of ten. Tables pin
 * single labels in both directions, and a day-long walk compares each frame's label with a
 * successor worked out separately. One test switches the global drop-frame default and sets it to
 * true again.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"
#include "Misc/Timecode.h"
#include "Misc/QualifiedFrameTime.h"
#include "HAL/IConsoleManager.h"

namespace
{
const FFrameRate NTSC30(30000, 1001);
const FFrameRate NTSC60(60000, 1001);

struct FTimecodeCase
{
	int32 Frame;
	const char* Text;
};

void ExpectTable(const FFrameRate& Rate, bool bDrop, std::initializer_list<FTimecodeCase> Cases)
{
	for (const FTimecodeCase& C : Cases)
	{
		const FTimecode Tc = FTimecode::FromFrameNumber(C.Frame, Rate, bDrop);
		EXPECT_STREQ(*Tc.ToString(), C.Text) << C.Frame << " at " << *Rate.ToString();
		EXPECT_EQ(Tc.ToFrameNumber(Rate).Value, C.Frame) << C.Text;
	}
}

// Every frame of a day maps to a label and back, and the labels run in
// order, skipping exactly the dropped ones.
void ExpectDayRoundTrips(const FFrameRate& Rate, int32 Nominal, int32 Dropped)
{
	// Six minutes of each hour are multiples of ten, so 54 drop labels. At 30 and 2 that is 108000
	// - 108 = 107892 frames an hour and 2589408 a day.
	const int32 FramesPerDay = 24 * (Nominal * 3600 - Dropped * 54);
	FTimecode Prev = FTimecode::FromFrameNumber(0, Rate, true);
	int32 Mismatches = 0, OutOfOrder = 0;
	for (int32 F = 1; F <= FramesPerDay; ++F)
	{
		const FTimecode Tc = FTimecode::FromFrameNumber(F, Rate, true);
		// Mismatches are tallied instead of asserted per frame, so a broken rule gives one
		// failure, not one per frame.
		Mismatches += Tc.ToFrameNumber(Rate).Value != F;
		// The successor label: next frame, or the next second, skipping the
		// first Dropped labels of a minute that is not a multiple of ten.
		FTimecode Want = Prev;
		if (++Want.Frames == Nominal)
		{
			Want.Frames = 0;
			if (++Want.Seconds == 60)
			{
				Want.Seconds = 0;
				if (++Want.Minutes == 60) { Want.Minutes = 0; ++Want.Hours; }
				// Tested after minute and hour have carried: 00:00:59;29 leads to 00:01:00;02,
				// while 00:09:59;29 leads to 00:10:00;00, and a full hour lands on minute 0, which
				// skips nothing.
				if (Want.Minutes % 10 != 0) Want.Frames = Dropped;
			}
		}
		OutOfOrder += Tc != Want;
		Prev = Tc;
	}
	EXPECT_EQ(Mismatches, 0);
	EXPECT_EQ(OutOfOrder, 0);
	// The loop includes the first frame of the next day, and hours run on to 24 instead of
	// wrapping.
	EXPECT_STREQ(*Prev.ToString(), "24:00:00;00");
}
}

TEST(FTimecode, DropFrameTableAt2997)
{
	// Ten minutes hold 18000 - 9 * 2 = 17982 frames, which is why that frame reads 00:10:00;00.
	// Negative frames mirror the positive label behind a minus sign.
	ExpectTable(NTSC30, true, {
		{0, "00:00:00;00"}, {29, "00:00:00;29"}, {30, "00:00:01;00"}, {1799, "00:00:59;29"}, {1800, "00:01:00;02"},
		{1801, "00:01:00;03"}, {3597, "00:01:59;29"}, {3598, "00:02:00;02"}, {17981, "00:09:59;29"},
		{17982, "00:10:00;00"}, {17983, "00:10:00;01"}, {19781, "00:10:59;29"}, {19782, "00:11:00;02"},
		{107891, "00:59:59;29"}, {107892, "01:00:00;00"}, {-1, "-00:00:00;01"}, {-1800, "-00:01:00;02"},
	});
}

TEST(FTimecode, DropFrameTableAt5994)
{
	// Here ten minutes hold 36000 - 9 * 4 = 35964 frames; frame 35967 reads ;03 because minute ten
	// drops nothing.
	ExpectTable(NTSC60, true, {
		{0, "00:00:00;00"}, {59, "00:00:00;59"}, {3599, "00:00:59;59"}, {3600, "00:01:00;04"},
		{7195, "00:01:59;59"}, {7196, "00:02:00;04"}, {35963, "00:09:59;59"}, {35964, "00:10:00;00"},
		{35967, "00:10:00;03"}, {39563, "00:10:59;59"}, {39564, "00:11:00;04"}, {215784, "01:00:00;00"},
	});
}

TEST(FTimecode, NonDropCountsWholeNominalSeconds)
{
	// The same NTSC rate without drop-frame counting, and whole rates.
	ExpectTable(NTSC30, false, {{1800, "00:01:00:00"}, {107892, "00:59:56:12"}});
	ExpectTable(FFrameRate(30, 1), false, {{1800, "00:01:00:00"}, {108000, "01:00:00:00"}, {-31, "-00:00:01:01"}});
	// The nominal rate is 24, so 1439 = 59 * 24 + 23.
	ExpectTable(FFrameRate(24000, 1001), false, {{24, "00:00:01:00"}, {1439, "00:00:59:23"}});
	// Drop-frame counting does not exist at 30 or 25: the request is ignored.
	ExpectTable(FFrameRate(30, 1), true, {{1800, "00:01:00:00"}});
	ExpectTable(FFrameRate(25, 1), true, {{1500, "00:01:00:00"}});
	EXPECT_FALSE(FTimecode::FromFrameNumber(1800, FFrameRate(30, 1), true).bDropFrameFormat);
}

TEST(FTimecode, EveryFrameOfADayRoundTripsAt2997)
{
	ExpectDayRoundTrips(NTSC30, 30, 2);
}

TEST(FTimecode, EveryFrameOfADayRoundTripsAt5994)
{
	ExpectDayRoundTrips(NTSC60, 60, 4);
}

TEST(FTimecode, DropFormatSupportAndDefault)
{
	EXPECT_TRUE(FTimecode::IsDropFormatTimecodeSupported(NTSC30));
	EXPECT_TRUE(FTimecode::IsDropFormatTimecodeSupported(NTSC60));
	// Any fraction with the same value counts.
	EXPECT_TRUE(FTimecode::IsDropFormatTimecodeSupported(FFrameRate(60000, 2002)));
	EXPECT_FALSE(FTimecode::IsDropFormatTimecodeSupported(FFrameRate(30, 1)));
	EXPECT_FALSE(FTimecode::IsDropFormatTimecodeSupported(FFrameRate(24000, 1001)));
	// 2997/100 is 29.97 exactly, 3e-5 away from 30000/1001: not within 1e-8.
	EXPECT_FALSE(FTimecode::IsDropFormatTimecodeSupported(FFrameRate(2997, 100)));

	IConsoleVariable* CVar = IConsoleManager::Get().FindConsoleVariable("timecode.UseDropFormatTimecodeByDefaultWhenSupported");
	ASSERT_NE(CVar, nullptr);
	EXPECT_TRUE(CVar->GetBool());
	EXPECT_TRUE(FTimecode::UseDropFormatTimecodeByDefaultWhenSupported());
	EXPECT_TRUE(FTimecode::FromFrameNumber(1800, NTSC30).bDropFrameFormat);
	CVar->Set(false, ECVF_SetByCode);
	EXPECT_FALSE(FTimecode::UseDropFormatTimecodeByDefaultWhenSupported());
	EXPECT_STREQ(*FTimecode::FromFrameNumber(1800, NTSC30).ToString(), "00:01:00:00");
	// ToFrameNumber has to follow the timecode's own flag, not the variable, which is off here;
	// counted without drops, 00:01:00;02 would give 1802.
	EXPECT_EQ(FTimecode::FromFrameNumber(1800, NTSC30, true).ToFrameNumber(NTSC30).Value, 1800);
	// The variable is global to the process, and the next test expects a drop-frame label without
	// asking for one.
	CVar->Set(true, ECVF_SetByCode);
	EXPECT_TRUE(FTimecode::FromFrameNumber(1800, NTSC30).bDropFrameFormat);
	EXPECT_FALSE(FTimecode::FromFrameNumber(1800, FFrameRate(30, 1)).bDropFrameFormat);
	EXPECT_STREQ(*FTimecode::FromFrameNumber(1800, NTSC30).ToString(), "00:01:00;02");
	EXPECT_STREQ(*FTimecode(0, 0, 1, 2, false).ToString(true), "+00:00:01:02");
}

TEST(FTimecode, QualifiedTimeKeepsTheSubframe)
{
	const FQualifiedFrameTime T(FFrameTime(FFrameNumber(1800), 0.25f), NTSC30);
	const FTimecode Tc = T.ToTimecode();
	EXPECT_STREQ(*Tc.ToString(), "00:01:00;02");
	EXPECT_EQ(Tc.Subframe, 0.25f);
	const FQualifiedFrameTime Back(Tc, NTSC30);
	EXPECT_EQ(Back.Time, T.Time);
	EXPECT_NEAR(T.AsSeconds(), 1800.25 * 1001.0 / 30000.0, 1e-12);
}

TEST(FFrameRate, SecondsFramesAndConversions)
{
	EXPECT_DOUBLE_EQ(NTSC30.AsDecimal(), 30000.0 / 1001.0);
	EXPECT_DOUBLE_EQ(NTSC30.AsInterval(), 1001.0 / 30000.0);
	EXPECT_DOUBLE_EQ(FFrameRate(24, 1).AsSeconds(FFrameTime(FFrameNumber(36), 0.5f)), 1.5208333333333333);
	const FFrameTime At = FFrameRate(24, 1).AsFrameTime(1.5208333333333333);
	EXPECT_EQ(At.GetFrame().Value, 36);
	EXPECT_NEAR(At.GetSubFrame(), 0.5f, 1e-6);
	// -0.01 s is -0.24 frames, and it rounds down to -1, not towards zero.
	EXPECT_EQ(FFrameRate(24, 1).AsFrameNumber(-0.01).Value, -1);
	EXPECT_EQ((2.0 * FFrameRate(30, 1)).GetFrame().Value, 60);
	EXPECT_DOUBLE_EQ(FFrameNumber(90) / FFrameRate(30, 1), 3.0);

	// Whole frames onto whole frames stay exact; others keep the fraction.
	EXPECT_EQ(FFrameRate::TransformTime(FFrameTime(48), FFrameRate(24, 1), FFrameRate(60000, 1)), FFrameTime(120000));
	// One frame at 24 lasts 1/24 s, which is 30 / 24 = 1.25 frames at 30.
	const FFrameTime Part = FFrameRate::TransformTime(FFrameTime(1), FFrameRate(24, 1), FFrameRate(30, 1));
	EXPECT_EQ(Part.GetFrame().Value, 1);
	EXPECT_NEAR(Part.GetSubFrame(), 0.25f, 1e-6);
	// 2600 ticks are 2600 * 24 / 60000 = 1.04 frames at 24; that snaps to frame 1, or 60000 / 24 =
	// 2500 ticks.
	EXPECT_EQ(FFrameRate::Snap(FFrameTime(2600), FFrameRate(60000, 1), FFrameRate(24, 1)), FFrameTime(2500));
	EXPECT_EQ(FFrameRate(30, 1), FFrameRate(60, 2));
	EXPECT_NE(NTSC30, FFrameRate(30, 1));
}

TEST(FFrameTime, SubframeStaysBelowOne)
{
	const FFrameTime A(FFrameNumber(10), 0.75f), B(FFrameNumber(2), 0.5f);
	EXPECT_EQ(A + B, FFrameTime(FFrameNumber(13), 0.25f));
	// A negative time keeps a positive subframe by flooring the frame: 2.5 - 10.75 = -8.25 is
	// stored as -9 + 0.75.
	EXPECT_EQ(B - A, FFrameTime(FFrameNumber(-9), 0.75f));
	EXPECT_EQ(-FFrameTime(FFrameNumber(3), 0.25f), FFrameTime(FFrameNumber(-4), 0.75f));
	EXPECT_EQ(FFrameTime(FFrameNumber(1), 1.0f).GetSubFrame(), FFrameTime::MaxSubframe);
	// 0.99999999999 as a float would round to 1.0, so the subframe has to be capped below it.
	EXPECT_LT(FFrameTime::FromDecimal(4.99999999999).GetSubFrame(), 1.0f);
	EXPECT_EQ(FFrameTime::FromDecimal(-2.25), FFrameTime(FFrameNumber(-3), 0.75f));
	EXPECT_EQ(A.RoundToFrame().Value, 11);
	EXPECT_EQ(A.CeilToFrame().Value, 11);
	EXPECT_EQ(FFrameTime(5).CeilToFrame().Value, 5);
	EXPECT_LT(B, A);
}
