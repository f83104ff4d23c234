/*
 * Registers the reflected enum, delegates, struct and classes that the object tests share, and
 * counts destroyed test objects. The order of the entries matters, because tests compare property
 * lists and read parameters by index. Flags decide what config may set.
 */
#include "ReflectionFixtures.h"

int32 GTestThingsDestroyed = 0;

// Names follow the enumerator order, so "DestoryThing" gets value 2 and must be spelled as in the
// enum.
IMPLEMENT_UENUM(ETestMood, "/Script/TestModule", "Calm", "Busy", "DestoryThing")
IMPLEMENT_DYNAMIC_DELEGATE(FTestAmountDelegate, "/Script/TestModule", "Amount")
IMPLEMENT_DYNAMIC_DELEGATE(FTestPairSignal, "/Script/TestModule", "A", "B")

IMPLEMENT_USTRUCT(FTestInner, "/Script/TestModule")
{
	BF_PROPERTY(Count, CPF_Edit);
	BF_PROPERTY(Label, CPF_Edit);
	BF_PROPERTY(Ref, CPF_None);
}

IMPLEMENT_UCLASS(UTestThing, "/Script/TestModule", CLASS_Config, "Game")
{
	BF_PROPERTY(bFlag, CPF_Edit | CPF_BlueprintVisible | CPF_Config);
	BF_PROPERTY(Number, CPF_Edit | CPF_Config);
	// Without CPF_Config, an ini line such as "Ratio=2.0" is refused and the 0.5 default stays.
	BF_PROPERTY(Ratio, CPF_Edit);
	BF_PROPERTY(Mood, CPF_Edit);
	BF_PROPERTY(Tag, CPF_Edit);
	BF_PROPERTY(Text, CPF_Edit | CPF_Config);
	BF_PROPERTY(Other, CPF_None);
	BF_PROPERTY(Held, CPF_None);
	BF_PROPERTY(List, CPF_Config);
	BF_PROPERTY(Inner, CPF_Edit);
	BF_PROPERTY(Inners, CPF_Edit);
	BF_PROPERTY(Weak, CPF_None);
	BF_PROPERTY(Soft, CPF_Edit);
	BF_PROPERTY(ThingClass, CPF_Edit);
	BF_PROPERTY(OnAmount, CPF_None);
	BF_PROPERTY(OnPair, CPF_BlueprintAssignable);
	BF_FUNCTION(TakeAmount, FUNC_BlueprintCallable | FUNC_Final, "Amount");
	BF_FUNCTION(TakePair, FUNC_BlueprintCallable, "A", "B");
	BF_FUNCTION(AddUp, FUNC_BlueprintCallable | FUNC_BlueprintPure, "X", "Y");
	// Parameter names go in signature order: In is index 0, OutHalf 1, OutRatio 2.
	BF_FUNCTION(Split, FUNC_BlueprintCallable, "In", "OutHalf", "OutRatio");
	BF_FUNCTION(Shout, FUNC_BlueprintCallable, "S");
	BF_EVENT(OnContentPoke, FUNC_Public);
}

IMPLEMENT_UCLASS(UTestDerived, "/Script/TestModule", CLASS_None, nullptr)
{
	BF_PROPERTY(Extra, CPF_Edit);
}

// The counter is global, so tests compare it before and after a collection rather than reading its
// absolute value.
void UTestThing::BeginDestroy()
{
	++GTestThingsDestroyed;
	Super::BeginDestroy();
}

IMPLEMENT_UCLASS(UTestConfigThing, "/Script/TestModule", CLASS_None, nullptr)
{
}
