#pragma once
#include "UObject/Reflection.h"

// A Tick listener bound by name, as content binds it.
class UEasingBenchListener : public UObject
{
	DECLARE_UCLASS(UEasingBenchListener, UObject)
public:
	void OnFloat(float Value) { Sum += Value; }
	float Sum = 0;
};
