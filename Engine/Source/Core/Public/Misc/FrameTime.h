/*
 * Represents a position between whole frames as a frame number plus a forward fraction. The
 * fraction counts upward even for negative times, so -2.75 is frame -3 with subframe 0.25. That
 * rule lets flooring simply return the frame number and lets ordering compare frames first and
 * fractions second.
 */
#pragma once
// A frame number and a fraction of the next frame, SubFrame in [0, 1).
#include "Misc/FrameNumber.h"

struct FFrameTime
{
	// The largest float below 1.
	static constexpr float MaxSubframe = 0.99999994f;

	FFrameNumber FrameNumber;

	constexpr FFrameTime() = default;
	constexpr FFrameTime(int32 InFrame) : FrameNumber(InFrame) {}
	constexpr FFrameTime(FFrameNumber InFrame) : FrameNumber(InFrame) {}
	// SubFrame is clamped into [0, MaxSubframe].
	FFrameTime(FFrameNumber InFrame, float InSubFrame);

	constexpr FFrameNumber GetFrame() const { return FrameNumber; }
	constexpr float GetSubFrame() const { return SubFrame; }
	constexpr FFrameNumber FloorToFrame() const { return FrameNumber; }
	constexpr FFrameNumber CeilToFrame() const { return SubFrame > 0.f ? FrameNumber + 1 : FrameNumber; }
	// An exact half goes to the later frame: 2.5 becomes 3, and -2.5, held as frame -3 plus 0.5,
	// becomes -2.
	constexpr FFrameNumber RoundToFrame() const { return SubFrame < 0.5f ? FrameNumber : FrameNumber + 1; }
	constexpr double AsDecimal() const { return double(FrameNumber.Value) + double(SubFrame); }
	// Splits a frame count into the frame below and the fraction above it.
	static FFrameTime FromDecimal(double InDecimalFrame);

	friend constexpr bool operator==(FFrameTime A, FFrameTime B) { return A.FrameNumber == B.FrameNumber && A.SubFrame == B.SubFrame; }
	friend constexpr bool operator!=(FFrameTime A, FFrameTime B) { return !(A == B); }
	// The fraction matters only when the frames are equal. The other ordering operators derive
	// from this one.
	friend constexpr bool operator<(FFrameTime A, FFrameTime B) { return A.FrameNumber < B.FrameNumber || (A.FrameNumber == B.FrameNumber && A.SubFrame < B.SubFrame); }
	friend constexpr bool operator>(FFrameTime A, FFrameTime B) { return B < A; }
	friend constexpr bool operator<=(FFrameTime A, FFrameTime B) { return !(B < A); }
	friend constexpr bool operator>=(FFrameTime A, FFrameTime B) { return !(A < B); }
	friend FFrameTime operator+(FFrameTime A, FFrameTime B);
	friend FFrameTime operator-(FFrameTime A, FFrameTime B);
	friend FFrameTime operator-(FFrameTime A);
	friend FFrameTime operator*(FFrameTime A, double Scale);
	FFrameTime& operator+=(FFrameTime B) { return *this = *this + B; }
	FFrameTime& operator-=(FFrameTime B) { return *this = *this - B; }

private:
	// Private, so outside code sets it through the clamping constructor and cannot break the [0,
	// 1) range that flooring and ordering rely on.
	float SubFrame = 0.f;
};
