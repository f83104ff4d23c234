#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// The curve shapes of EaseAlpha. In (1-7), Out (8-14) and InOut (15-21) each
// run Cubic, Quartic, Expo, Circle, Bounce, Elastic, Back.
enum class EDemoEaseType : uint8
{
	Linear,
	InCubic,
	InQuartic,
	InExpo,
	InCircle,
	InBounce,
	InElastic,
	InBack,
	OutCubic,
	OutQuartic,
	OutExpo,
	OutCircle,
	OutBounce,
	OutElastic,
	OutBack,
	InOutCubic,
	InOutQuartic,
	InOutExpo,
	InOutCircle,
	InOutBounce,
	InOutElastic,
	InOutBack,
	None,
};

DECLARE_UENUM(EDemoEaseType)

// An empty class; its header is where the easing types are declared.
UCLASS()
class QUILVANE_API UQuilVaneStatics : public UObject
{
	DECLARE_UCLASS(UQuilVaneStatics, UObject)
};
