#pragma once
// A frame rate as the exact fraction Numerator / Denominator frames per second.
#include "Misc/FrameTime.h"

class FString;

struct FFrameRate
{
	int32 Numerator = 60000;
	int32 Denominator = 1;

	constexpr FFrameRate() = default;
	constexpr FFrameRate(int32 InNumerator, int32 InDenominator) : Numerator(InNumerator), Denominator(InDenominator) {}

	constexpr bool IsValid() const { return Numerator > 0 && Denominator > 0; }
	// Frames per second.
	constexpr double AsDecimal() const { return double(Numerator) / double(Denominator); }
	// Seconds per frame.
	constexpr double AsInterval() const { return double(Denominator) / double(Numerator); }
	double AsSeconds(FFrameTime FrameTime) const;
	FFrameTime AsFrameTime(double TimeInSeconds) const;
	// The frame that contains TimeInSeconds.
	FFrameNumber AsFrameNumber(double TimeInSeconds) const;
	constexpr FFrameRate Reciprocal() const { return FFrameRate(Denominator, Numerator); }

	// SourceTime at SourceRate expressed at DestinationRate; exact when the
	// conversion maps whole frames onto whole frames.
	static FFrameTime TransformTime(FFrameTime SourceTime, FFrameRate SourceRate, FFrameRate DestinationRate);
	// SourceTime snapped to the nearest whole frame of SnapToRate, expressed back at SourceRate.
	static FFrameTime Snap(FFrameTime SourceTime, FFrameRate SourceRate, FFrameRate SnapToRate);

	// "30000/1001"
	FString ToString() const;

	// Equal rates compare equal whatever their fractions (30/1 == 60/2).
	friend constexpr bool operator==(FFrameRate A, FFrameRate B) { return int64(A.Numerator) * B.Denominator == int64(B.Numerator) * A.Denominator; }
	friend constexpr bool operator!=(FFrameRate A, FFrameRate B) { return !(A == B); }
};

// Seconds of a frame time.
inline double operator/(FFrameTime Time, FFrameRate Rate) { return Rate.AsSeconds(Time); }
inline double operator/(FFrameNumber Frame, FFrameRate Rate) { return Rate.AsSeconds(FFrameTime(Frame)); }
// Frame time of a number of seconds.
inline FFrameTime operator*(double TimeInSeconds, FFrameRate Rate) { return Rate.AsFrameTime(TimeInSeconds); }
