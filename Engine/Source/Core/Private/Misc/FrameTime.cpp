/*
 * Does arithmetic on times held as a whole frame plus a fraction that is never negative. Results
 * are split at the floor, so -1.25 is frame -2 with fraction 0.75. Whole frames saturate at the
 * int32 limits instead of wrapping.
 */
#include "Misc/FrameTime.h"
#include "Math/MathUtility.h"
#include <limits>

namespace
{
int32 ClampToFrame(double Frame)
{
	// Clamped while still a double, since converting an out-of-range double to int32 is undefined.
	return (int32)FMath::Clamp(Frame, (double)std::numeric_limits<int32>::min(), (double)std::numeric_limits<int32>::max());
}
}

FFrameTime::FFrameTime(FFrameNumber InFrame, float InSubFrame)
	: FrameNumber(InFrame), SubFrame(FMath::Clamp(InSubFrame, 0.f, MaxSubframe))
{
}

FFrameTime FFrameTime::FromDecimal(double InDecimalFrame)
{
	const double Floor = FMath::FloorToDouble(InDecimalFrame);
	// The fraction can round up to 1 as a float; it stays below.
	return FFrameTime(ClampToFrame(Floor), (float)(InDecimalFrame - Floor));
}

FFrameTime operator+(FFrameTime A, FFrameTime B)
{
	const double Sub = double(A.SubFrame) + double(B.SubFrame);
	// 1.75 + 2.5 has Sub 1.25, so Carry is 1 and the result is frame 4, fraction 0.25.
	const double Carry = FMath::FloorToDouble(Sub);
	return FFrameTime(ClampToFrame(double(A.FrameNumber.Value) + double(B.FrameNumber.Value) + Carry), (float)(Sub - Carry));
}

FFrameTime operator-(FFrameTime A, FFrameTime B)
{
	const double Sub = double(A.SubFrame) - double(B.SubFrame);
	// Floor gives 0 or -1 here: 3.25 - 1.5 has Sub -0.25, so the result is frame 1, fraction 0.75.
	const double Borrow = FMath::FloorToDouble(Sub);
	return FFrameTime(ClampToFrame(double(A.FrameNumber.Value) - double(B.FrameNumber.Value) + Borrow), (float)(Sub - Borrow));
}

FFrameTime operator-(FFrameTime A)
{
	return FFrameTime() - A;
}

FFrameTime operator*(FFrameTime A, double Scale)
{
	return FFrameTime::FromDecimal(A.AsDecimal() * Scale);
}
