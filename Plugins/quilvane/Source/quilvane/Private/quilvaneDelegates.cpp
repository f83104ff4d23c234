/*
 * Registers the plugin's dynamic delegate types with the reflection system; a string after the
 * package path names the delegate's parameter, and the types listed without one take none.
 */
#include "quilvaneDelegates.h"

IMPLEMENT_DYNAMIC_DELEGATE(FMusicTriggerEventBP, "/Script/quilvane")
IMPLEMENT_DYNAMIC_DELEGATE(FEasingDelegate, "/Script/quilvane", "Amount")
IMPLEMENT_DYNAMIC_DELEGATE(FEasingActionOutputPin, "/Script/quilvane")
IMPLEMENT_DYNAMIC_DELEGATE(FEasingActionFloatOutputPin, "/Script/quilvane", "Value")
IMPLEMENT_DYNAMIC_DELEGATE(FEasingActionVectorOutputPin, "/Script/quilvane", "Value")
IMPLEMENT_DYNAMIC_DELEGATE(FEasingActionVector2DOutputPin, "/Script/quilvane", "Value")
IMPLEMENT_DYNAMIC_DELEGATE(FEasingActionQuatOutputPin, "/Script/quilvane", "Value")
IMPLEMENT_DYNAMIC_DELEGATE(FEasingActionRotatorOutputPin, "/Script/quilvane", "Value")
