/*
 * Converts between timecode and a frame time paired with its rate. The subframe is copied
 * separately because the frame-number conversions handle whole frames only.
 */
#include "Misc/QualifiedFrameTime.h"
#include "Misc/Timecode.h"

FQualifiedFrameTime::FQualifiedFrameTime(const FTimecode& InTimecode, FFrameRate InRate)
	: Time(InTimecode.ToFrameNumber(InRate), InTimecode.Subframe), Rate(InRate)
{
}

FTimecode FQualifiedFrameTime::ToTimecode() const
{
	FTimecode Timecode = FTimecode::FromFrameNumber(Time.GetFrame(), Rate);
	Timecode.Subframe = Time.GetSubFrame();
	return Timecode;
}
