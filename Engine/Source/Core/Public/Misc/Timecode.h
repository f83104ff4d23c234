#pragma once
// Hours, minutes, seconds and frames of a frame number, in drop-frame form
// (SMPTE 12M) for 30000/1001 and 60000/1001, otherwise counting whole nominal
// seconds of ceil(rate) frames. Negative frame numbers give all-negative fields.
#include "Misc/FrameRate.h"

class FString;

struct FTimecode
{
	int32 Hours = 0;
	int32 Minutes = 0;
	int32 Seconds = 0;
	int32 Frames = 0;
	float Subframe = 0.f;
	bool bDropFrameFormat = false;

	constexpr FTimecode() = default;
	constexpr FTimecode(int32 InHours, int32 InMinutes, int32 InSeconds, int32 InFrames, bool bInDropFrame)
		: Hours(InHours), Minutes(InMinutes), Seconds(InSeconds), Frames(InFrames), bDropFrameFormat(bInDropFrame) {}
	constexpr FTimecode(int32 InHours, int32 InMinutes, int32 InSeconds, int32 InFrames, float InSubframe, bool bInDropFrame)
		: Hours(InHours), Minutes(InMinutes), Seconds(InSeconds), Frames(InFrames), Subframe(InSubframe), bDropFrameFormat(bInDropFrame) {}

	// bDropFrame is honoured only where drop-frame counting exists (see IsDropFormatTimecodeSupported).
	static FTimecode FromFrameNumber(FFrameNumber InFrameNumber, const FFrameRate& InFrameRate, bool bDropFrame);
	// Drop-frame form when the rate supports it and that is the default.
	static FTimecode FromFrameNumber(FFrameNumber InFrameNumber, const FFrameRate& InFrameRate);
	// The frame number back at InFrameRate; the subframe does not count.
	FFrameNumber ToFrameNumber(const FFrameRate& InFrameRate) const;

	// "HH:MM:SS:FF", or "HH:MM:SS;FF" in drop-frame form, with a leading '-'
	// when negative (and '+' otherwise when bForceSignDisplay).
	FString ToString(bool bForceSignDisplay = false) const;

	// 30000/1001 or 60000/1001, within 1e-8 frames per second.
	static bool IsDropFormatTimecodeSupported(const FFrameRate& InFrameRate);
	static bool UseDropFormatTimecode(const FFrameRate& InFrameRate);
	// The console variable "timecode.UseDropFormatTimecodeByDefaultWhenSupported".
	static bool UseDropFormatTimecodeByDefaultWhenSupported();

	friend constexpr bool operator==(const FTimecode& A, const FTimecode& B)
	{
		return A.Hours == B.Hours && A.Minutes == B.Minutes && A.Seconds == B.Seconds && A.Frames == B.Frames
			&& A.Subframe == B.Subframe && A.bDropFrameFormat == B.bDropFrameFormat;
	}
	friend constexpr bool operator!=(const FTimecode& A, const FTimecode& B) { return !(A == B); }
};
