#pragma once
// A frame time together with the rate it counts at.
#include "Misc/FrameRate.h"

struct FTimecode;

struct FQualifiedFrameTime
{
	FFrameTime Time;
	FFrameRate Rate;

	constexpr FQualifiedFrameTime() = default;
	constexpr FQualifiedFrameTime(FFrameTime InTime, FFrameRate InRate) : Time(InTime), Rate(InRate) {}
	FQualifiedFrameTime(const FTimecode& InTimecode, FFrameRate InRate);

	double AsSeconds() const { return Rate.AsSeconds(Time); }
	FFrameTime ConvertTo(FFrameRate DesiredRate) const { return FFrameRate::TransformTime(Time, Rate, DesiredRate); }
	// In drop-frame format when the rate supports it and that is the default.
	FTimecode ToTimecode() const;
};
