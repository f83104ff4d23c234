#pragma once
#include "HAL/Platform.h"

// Shape of a fade from silence to its target level.
enum class EAudioFaderCurve : uint8
{
	Linear,
	Logarithmic,
	SCurve,
	Sin,
	Count
};
