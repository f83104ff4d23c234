#pragma once
#include "HAL/Platform.h"
#include "UObject/Reflection.h"

// Shape of a fade from silence to its target level.
enum class EAudioFaderCurve : uint8
{
	Linear,
	Logarithmic,
	SCurve,
	Sin,
	Count
};
DECLARE_UENUM(EAudioFaderCurve)
