/*
 * Registers the listener class and makes OnFloat bindable by name.
 */
#include "EasingBenchListener.h"

IMPLEMENT_UCLASS(UEasingBenchListener, "/Script/quilvaneBenchmarks", CLASS_None, nullptr)
{
	BF_FUNCTION(OnFloat, FUNC_Public, "Value");
}
