/*
 * Declares the types that the object tests reflect over: one class with a property of many kinds,
 * a nested struct, an enum, two dynamic delegates and two derived classes. The member initialisers
 * are part of the tests, which compare fresh objects and exported text with them. Members declared
 * here become visible to reflection through the registrations in the matching source file.
 */
#pragma once
#include "UObject/Reflection.h"
#include "UObject/GCObject.h"

enum class ETestMood : uint8 { Calm, Busy, DestoryThing };
DECLARE_UENUM(ETestMood)

struct FTestInner
{
	DECLARE_USTRUCT_ROOT(FTestInner)
	int32 Count = 3;
	FString Label = "inner";
	// The word "class" introduces the type here, since UTestThing is defined further down and
	// itself holds this struct by value.
	class UTestThing* Ref = nullptr;
};

DECLARE_DYNAMIC_DELEGATE_OneParam(FTestAmountDelegate, float, Amount);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FTestPairSignal, int32, A, FString, B);

class UTestThing : public UObject
{
	DECLARE_UCLASS(UTestThing, UObject)
public:
	bool bFlag = true;
	int32 Number = 7;
	float Ratio = 0.5f;
	ETestMood Mood = ETestMood::Busy;
	FName Tag;
	FString Text = "hello";
	UTestThing* Other = nullptr;
	TObjectPtr<UTestThing> Held;
	TArray<UTestThing*> List;
	FTestInner Inner;
	TArray<FTestInner> Inners;
	TWeakObjectPtr<UTestThing> Weak;
	FSoftObjectPath Soft;
	TSubclassOf<UTestThing> ThingClass;
	FTestAmountDelegate OnAmount;
	FTestPairSignal OnPair;

	// Not registered as properties: plain fields in which the Take functions leave their arguments
	// for tests to read.
	float LastAmount = 0;
	int32 LastA = 0;
	FString LastB;
	int32 Destroyed = 0;

	void TakeAmount(float Amount) { LastAmount = Amount; }
	void TakePair(int32 A, FString B) { LastA = A; LastB = B; }
	int32 AddUp(int32 X, int32 Y) { return X + Y; }
	// Integer division drops the remainder, so 9 gives 4. OutRatio comes from the object, which
	// shows that the call reached the right instance.
	void Split(int32 In, int32& OutHalf, float& OutRatio) const { OutHalf = In / 2; OutRatio = Ratio; }
	static FString Shout(const FString& S) { return S + "!"; }
	void BeginDestroy() override;
};

class UTestDerived : public UTestThing
{
	DECLARE_UCLASS(UTestDerived, UTestThing)
public:
	int32 Extra = 11;
};

// Counts destructions across a collection.
extern int32 GTestThingsDestroyed;

class UTestConfigThing : public UTestThing
{
	DECLARE_UCLASS(UTestConfigThing, UTestThing)
};
