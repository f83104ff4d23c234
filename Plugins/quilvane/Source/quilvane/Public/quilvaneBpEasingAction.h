#pragma once
// Asynchronous easing actions: a factory makes the action, the script node
// binds OnComplete and Tick and activates it; the action's entry in the
// easing pool then delivers one eased value per frame.
#include "CoreMinimal.h"
#include "EasingPool.h"
#include "Kismet/BlueprintAsyncActionBase.h"
#include "QuilVaneStatics.h"
#include "quilvaneDelegates.h"

UCLASS(Abstract)
class QUILVANE_API UquilvaneBpEasingAction : public UBlueprintAsyncActionBase
{
	DECLARE_UCLASS(UquilvaneBpEasingAction, UBlueprintAsyncActionBase)
public:
	float PlayRate = 1.0f;
	EDemoEaseType EaseType = EDemoEaseType::Linear;
	float Duration = 0.0f;
	bool bPingPong = false;
	int32 Loops = 0;
	float StartDelay = 0.0f;
	bool bStartActive = true;
	// This action's own entry in the easing pool; unset when it has none.
	FEasingPool::FHandle PoolEntry;

	UPROPERTY(BlueprintAssignable)
	FEasingActionOutputPin OnComplete;

	// Replaces the action's entry with a new one.
	void Activate() override;
	void BeginDestroy() override;

	// Makes and appends this action's entry (unset when the pool refuses it).
	virtual FEasingPool::FHandle CreatePoolEntry();
	// Turns the eased alpha into the action's value and fires Tick.
	virtual void ApplyValue(float Alpha) {}

	// Restarts the entry if it is not running.
	UFUNCTION(BlueprintCallable)
	void Start();

	// The last pass has ended: fires OnComplete and lets the action go.
	void FinishAction();

protected:
	// The factories' common part: a new action of T with its settings stored.
	template <typename T>
	static T* MakeAction(EDemoEaseType EaseType, float Duration, bool bPingPong, int32 Loops, float StartDelay, bool bStartActive);
};

UCLASS()
class QUILVANE_API UquilvaneBpEasingActionFloat : public UquilvaneBpEasingAction
{
	DECLARE_UCLASS(UquilvaneBpEasingActionFloat, UquilvaneBpEasingAction)
public:
	UFUNCTION(BlueprintCallable)
	static UquilvaneBpEasingActionFloat* EaseFloat(float In, float Out, EDemoEaseType EaseType, float Duration, bool bPingPong = false,
	                                               int32 Loops = 0, float StartDelay = 0.0f, bool bStartActive = true);
	void ApplyValue(float Alpha) override;

	float In = 0.0f;
	float Out = 0.0f;
	UPROPERTY(BlueprintAssignable)
	FEasingActionFloatOutputPin Tick;
};

UCLASS()
class QUILVANE_API UquilvaneBpEasingActionVector : public UquilvaneBpEasingAction
{
	DECLARE_UCLASS(UquilvaneBpEasingActionVector, UquilvaneBpEasingAction)
public:
	UFUNCTION(BlueprintCallable)
	static UquilvaneBpEasingActionVector* EaseVector(FVector In, FVector Out, EDemoEaseType EaseType, float Duration, bool bPingPong = false,
	                                                 int32 Loops = 0, float StartDelay = 0.0f, bool bStartActive = true);
	void ApplyValue(float Alpha) override;

	FVector In = FVector::ZeroVector;
	FVector Out = FVector::ZeroVector;
	UPROPERTY(BlueprintAssignable)
	FEasingActionVectorOutputPin Tick;
};

UCLASS()
class QUILVANE_API UquilvaneBpEasingActionVector2D : public UquilvaneBpEasingAction
{
	DECLARE_UCLASS(UquilvaneBpEasingActionVector2D, UquilvaneBpEasingAction)
public:
	UFUNCTION(BlueprintCallable)
	static UquilvaneBpEasingActionVector2D* EaseVector2D(FVector2D In, FVector2D Out, EDemoEaseType EaseType, float Duration,
	                                                     bool bPingPong = false, int32 Loops = 0, float StartDelay = 0.0f,
	                                                     bool bStartActive = true);
	void ApplyValue(float Alpha) override;

	FVector2D In = FVector2D::ZeroVector;
	FVector2D Out = FVector2D::ZeroVector;
	UPROPERTY(BlueprintAssignable)
	FEasingActionVector2DOutputPin Tick;
};

UCLASS()
class QUILVANE_API UquilvaneBpEasingActionQuat : public UquilvaneBpEasingAction
{
	DECLARE_UCLASS(UquilvaneBpEasingActionQuat, UquilvaneBpEasingAction)
public:
	UFUNCTION(BlueprintCallable)
	static UquilvaneBpEasingActionQuat* EaseQuat(FQuat In, FQuat Out, EDemoEaseType EaseType, float Duration, bool bPingPong = false,
	                                             int32 Loops = 0, float StartDelay = 0.0f, bool bStartActive = true);
	void ApplyValue(float Alpha) override;

	FQuat In = FQuat::Identity;
	FQuat Out = FQuat::Identity;
	UPROPERTY(BlueprintAssignable)
	FEasingActionQuatOutputPin Tick;
};

UCLASS()
class QUILVANE_API UquilvaneBpEasingActionRotator : public UquilvaneBpEasingAction
{
	DECLARE_UCLASS(UquilvaneBpEasingActionRotator, UquilvaneBpEasingAction)
public:
	UFUNCTION(BlueprintCallable)
	static UquilvaneBpEasingActionRotator* EaseRotator(FRotator In, FRotator Out, EDemoEaseType EaseType, float Duration,
	                                                   bool bPingPong = false, int32 Loops = 0, float StartDelay = 0.0f,
	                                                   bool bStartActive = true);
	void ApplyValue(float Alpha) override;

	// The rotations' quaternions, converted when the action is made.
	FQuat In = FQuat::Identity;
	FQuat Out = FQuat::Identity;
	UPROPERTY(BlueprintAssignable)
	FEasingActionRotatorOutputPin Tick;
};
