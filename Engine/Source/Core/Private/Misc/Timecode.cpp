/*
 * Converts whole frame counts to hour, minute, second and frame labels and back, and prints them.
 * Labels count at the rate rounded up, so at 30000/1001 they would drift from real time;
 * drop-frame form skips some labels to make up for it. Both directions apply the skipping only
 * when it is asked for and the rate supports it. The console variable matters only to the overload
 * that takes no drop-frame flag.
 */
#include "Misc/Timecode.h"
#include "Math/MathUtility.h"
#include "Containers/String.h"
#include "HAL/IConsoleManager.h"
#include <cmath>
#include <limits>

namespace
{
// Frames in one labelled second: the rate rounded up (30 for 30000/1001).
int64 NominalFramesPerSecond(const FFrameRate& Rate)
{
	const double Decimal = Rate.AsDecimal();
	// Zero marks a rate that cannot be used; FromFrameNumber must test for it before dividing.
	// Usable rates give at least 1.
	if (!Rate.IsValid() || !std::isfinite(Decimal)) return 0;
	return FMath::Max<int64>((int64)std::ceil(Decimal), 1);
}

// Frame labels skipped at the start of each minute not divisible by ten:
// two at 29.97, four at 59.94.
int64 DroppedPerMinute(int64 Nominal)
{
	return Nominal / 15;
}

bool UsesDropFrame(bool bDropFrame, const FFrameRate& Rate)
{
	return bDropFrame && FTimecode::IsDropFormatTimecodeSupported(Rate);
}

TAutoConsoleVariable<bool> CVarUseDropFormatTimecodeByDefaultWhenSupported(
	TEXT("timecode.UseDropFormatTimecodeByDefaultWhenSupported"), true,
	TEXT("Show timecode in drop-frame form by default at the rates that have it (30000/1001 and 60000/1001)."));
}

bool FTimecode::IsDropFormatTimecodeSupported(const FFrameRate& InFrameRate)
{
	// Compared by value rather than by fraction, so an unreduced 60000/2002 qualifies too.
	const double Rate = InFrameRate.AsDecimal();
	return FMath::IsNearlyEqual(Rate, 30000.0 / 1001.0, 1e-8) || FMath::IsNearlyEqual(Rate, 60000.0 / 1001.0, 1e-8);
}

bool FTimecode::UseDropFormatTimecodeByDefaultWhenSupported()
{
	return CVarUseDropFormatTimecodeByDefaultWhenSupported.GetValueOnAnyThread();
}

bool FTimecode::UseDropFormatTimecode(const FFrameRate& InFrameRate)
{
	return IsDropFormatTimecodeSupported(InFrameRate) && UseDropFormatTimecodeByDefaultWhenSupported();
}

FTimecode FTimecode::FromFrameNumber(FFrameNumber InFrameNumber, const FFrameRate& InFrameRate)
{
	return FromFrameNumber(InFrameNumber, InFrameRate, UseDropFormatTimecode(InFrameRate));
}

FTimecode FTimecode::FromFrameNumber(FFrameNumber InFrameNumber, const FFrameRate& InFrameRate, bool bDropFrame)
{
	const int64 Nominal = NominalFramesPerSecond(InFrameRate);
	const bool bDrop = UsesDropFrame(bDropFrame, InFrameRate);
	// An unusable rate yields an all-zero timecode rather than a division by zero.
	if (Nominal == 0) return FTimecode(0, 0, 0, 0, bDrop);

	const bool bNegative = InFrameNumber.Value < 0;
	// Widened before negating, because the lowest int32 has no positive counterpart. The labels
	// are worked out on the magnitude and the sign is put back at the end.
	int64 Frame = bNegative ? -int64(InFrameNumber.Value) : int64(InFrameNumber.Value);
	if (bDrop)
	{
		// Turn the real frame count into a label count by adding back the labels
		// skipped so far: none in the first minute of every ten, Drop in each of the others.
		const int64 Drop = DroppedPerMinute(Nominal);
		// With Nominal 30 and Drop 2, a shortened minute has 1798 real frames and a ten-minute
		// block 17982.
		const int64 FramesPerMinute = Nominal * 60 - Drop;
		const int64 FramesPerTenMinutes = Nominal * 600 - Drop * 9;
		const int64 TenMinuteBlocks = Frame / FramesPerTenMinutes;
		const int64 Remainder = Frame % FramesPerTenMinutes;
		Frame += Drop * 9 * TenMinuteBlocks;
		// The first minute of a block is longer by Drop, hence the subtraction. Frame 1799 gives
		// 1797 / 1798 = 0 and stays 00:00:59;29; frame 1800 gives 1, becomes label 1802 and reads
		// 00:01:00;02.
		if (Remainder > Drop) Frame += Drop * ((Remainder - Drop) / FramesPerMinute);
	}

	// Each field carries the sign, so frame -30 at 30/1 becomes -1 second and ToFrameNumber can
	// sum the fields back to -30.
	const int64 Sign = bNegative ? -1 : 1;
	const int64 TotalSeconds = Frame / Nominal;
	return FTimecode(int32(Sign * (TotalSeconds / 3600)), int32(Sign * (TotalSeconds / 60 % 60)),
	                 int32(Sign * (TotalSeconds % 60)), int32(Sign * (Frame % Nominal)), bDrop);
}

FFrameNumber FTimecode::ToFrameNumber(const FFrameRate& InFrameRate) const
{
	const int64 Nominal = NominalFramesPerSecond(InFrameRate);
	const int64 TotalSeconds = int64(Hours) * 3600 + int64(Minutes) * 60 + int64(Seconds);
	int64 Frame = TotalSeconds * Nominal + Frames;
	if (UsesDropFrame(bDropFrameFormat, InFrameRate))
	{
		// Division truncates toward zero, so negative timecodes mirror positive ones.
		const int64 TotalMinutes = int64(Hours) * 60 + Minutes;
		// Every minute skips labels except each tenth: 00:10:00;00 is label 18000, less 2 * (10 -
		// 1), which gives frame 17982.
		Frame -= DroppedPerMinute(Nominal) * (TotalMinutes - TotalMinutes / 10);
	}
	// Large timecodes saturate at the int32 limits instead of wrapping.
	return FFrameNumber((int32)FMath::Clamp<int64>(Frame, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

FString FTimecode::ToString(bool bForceSignDisplay) const
{
	// One negative field is enough to print a single minus before the whole code; the fields
	// themselves are printed as magnitudes. A semicolon before the frames marks drop-frame form.
	const bool bNegative = Hours < 0 || Minutes < 0 || Seconds < 0 || Frames < 0;
	const char* Sign = bNegative ? "-" : (bForceSignDisplay ? "+" : "");
	return FString::Printf("%s%02d:%02d:%02d%c%02d", Sign, FMath::Abs(Hours), FMath::Abs(Minutes), FMath::Abs(Seconds),
	                       bDropFrameFormat ? ';' : ':', FMath::Abs(Frames));
}
