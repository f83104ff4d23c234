#pragma once
// Reflection of the frame rate, so that an asset can set it as "(Numerator=30000,Denominator=1001)".
#include "UObject/Reflection.h"
#include "Misc/FrameRate.h"

DECLARE_BASE_STRUCTURE(FFrameRate)
