/*
 * Converts between seconds and frame times, and between frame times of different rates, a rate
 * being Numerator/Denominator frames per second. TransformTime does the main work, in exact
 * integers where the result is a whole frame and in doubles otherwise. Snap is two such transforms
 * around one rounding.
 */
#include "Misc/FrameRate.h"
#include "Math/MathUtility.h"
#include "Containers/String.h"
#include <limits>

double FFrameRate::AsSeconds(FFrameTime FrameTime) const
{
	// Widened before multiplying, as frame times denominator can exceed int32. At 30000/1001,
	// frame 30 gives 30030 / 30000 = 1.001 seconds.
	const int64 Whole = int64(FrameTime.GetFrame().Value) * Denominator;
	return (double(Whole) + double(FrameTime.GetSubFrame()) * Denominator) / Numerator;
}

FFrameTime FFrameRate::AsFrameTime(double TimeInSeconds) const
{
	return FFrameTime::FromDecimal(TimeInSeconds * Numerator / Denominator);
}

FFrameNumber FFrameRate::AsFrameNumber(double TimeInSeconds) const
{
	return AsFrameTime(TimeInSeconds).GetFrame();
}

FFrameTime FFrameRate::TransformTime(FFrameTime SourceTime, FFrameRate SourceRate, FFrameRate DestinationRate)
{
	if (SourceRate == DestinationRate) return SourceTime;
	// Frames scale by (Dn * Sd) / (Dd * Sn).
	const int64 Num = int64(DestinationRate.Numerator) * SourceRate.Denominator;
	const int64 Den = int64(DestinationRate.Denominator) * SourceRate.Numerator;
	// Exact path: frame 24 from 24/1 to 30/1 has Num 30 and Den 24, and 720 / 24 is exactly 30.
	if (SourceTime.GetSubFrame() == 0.f && Den != 0)
	{
		const int64 Scaled = int64(SourceTime.GetFrame().Value) * Num;
		if (Scaled % Den == 0)
		{
			const int64 Frame = Scaled / Den;
			if (Frame >= std::numeric_limits<int32>::min() && Frame <= std::numeric_limits<int32>::max())
				return FFrameTime(FFrameNumber((int32)Frame));
		}
	}
	return FFrameTime::FromDecimal(SourceTime.AsDecimal() * double(Num) / double(Den));
}

FFrameTime FFrameRate::Snap(FFrameTime SourceTime, FFrameRate SourceRate, FFrameRate SnapToRate)
{
	// The rounding happens in the target rate; the result is expressed in the source rate again.
	const FFrameNumber Snapped = TransformTime(SourceTime, SourceRate, SnapToRate).RoundToFrame();
	return TransformTime(FFrameTime(Snapped), SnapToRate, SourceRate);
}

FString FFrameRate::ToString() const
{
	return FString::Printf("%d/%d", Numerator, Denominator);
}
