#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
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

// One entry of the easing pool: an eased run over Duration, repeated Loops
// more times, handing each step's eased alpha to ValueCallback.
USTRUCT()
struct QUILVANE_API FDemoEasingFunc
{
	DECLARE_USTRUCT_ROOT(FDemoEasingFunc)

	float PlayRate = 1.0f;
	float StartDelay = 0.0f;
	float Duration = 0.0f;
	EDemoEaseType EaseType = EDemoEaseType::Linear;
	bool bPingPong = false;
	int32 Loops = 0;                          // passes after the first; -1: without end
	TDelegate<void(float)> ValueCallback;     // receives the eased alpha
	TDelegate<void()> CompletionCallback;     // called once when the last pass ends
	float Elapsed = 0.0f;                     // within [0, Duration]
	bool bReverse = false;
	int32 LoopCount = 0;
	float DelayRemaining = 0.0f;
	bool bFinished = false;
	bool bActive = false;
};

// An empty class; its header is where the easing types are declared.
UCLASS()
class QUILVANE_API UQuilVaneStatics : public UObject
{
	DECLARE_UCLASS(UQuilVaneStatics, UObject)
};
