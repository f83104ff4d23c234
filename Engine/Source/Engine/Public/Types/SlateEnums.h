#pragma once
#include "HAL/Platform.h"

// Why a widget got the keyboard focus.
enum class EFocusCause : uint8
{
	Mouse,
	Navigation,
	SetDirectly,
	Cleared,
	OtherWidgetLostFocus,
	WindowActivate
};
