#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// Whether a widget shows. Collapsed and Hidden draw nothing (a canvas does not
// flow, so both take no place); the hit-test forms draw as Visible.
enum class ESlateVisibility : uint8
{
	Visible,
	Collapsed,
	Hidden,
	HitTestInvisible,
	SelfHitTestInvisible
};
DECLARE_UENUM(ESlateVisibility)
