#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "UObject/Reflection.h"
#include "quilvaneDelegates.h"

// A music trigger: fires its content event, then its native callback, when
// the music reaches its bar and beat.
USTRUCT()
struct FMusicTriggerEvent
{
	DECLARE_USTRUCT_ROOT(FMusicTriggerEvent)

	int32 Bar = 1;
	int32 Beat = 1;
	FMusicTriggerEventBP EventFunction;
	FSimpleDelegate NativeCallback;
	bool bTriggerOnce = true;
	bool bTriggered = false;
};
