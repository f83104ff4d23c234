/*
 * Exposes the easing pool to scripts as async actions, one class per value type. A factory only
 * stores the settings; Activate then builds a pool entry whose callbacks point back at the action.
 * On each step the pool eases the alpha and calls ApplyValue, which broadcasts the interpolated
 * value through Tick, and FinishAction runs after the last pass if a completion listener was
 * bound. The action holds only a handle to its entry, so each use looks the entry up again and
 * copes with it being gone.
 */
#include "quilvaneBpEasingAction.h"
#include "EaseCurves.h"

namespace
{
constexpr EFunctionFlags ScriptCallable = FUNC_Public | FUNC_Final | FUNC_BlueprintCallable;

// The factories' last four parameters are shown folded away in the script editor.
void MarkAdvancedParameters(UFunction* Factory)
{
	for (FProperty* P : Factory->GetOwnProperties())
	{
		const FName N = P->GetFName();
		if (N == "bPingPong" || N == "Loops" || N == "StartDelay" || N == "bStartActive") P->PropertyFlags |= CPF_AdvancedDisplay;
	}
}

// Every counter of a start, as Start and an entry made active both set them.
void StartEntry(FDemoEasingFunc& E, float StartDelay)
{
	// The step that uses up the delay also advances by its full delta: a delay of 0.5 with steps
	// of 0.2 starts moving in the third step, by 0.2 times the play rate.
	E.DelayRemaining = StartDelay;
	E.Elapsed = 0.0f;
	E.bReverse = false;
	E.LoopCount = 0;
	E.bFinished = false;
	E.bActive = true;
}
}

// The names follow the factories' parameter order. MarkAdvancedParameters matches four of them by
// text, so renaming one here alone would quietly unfold it in the editor.
#define BF_EASING_FACTORY(Func) \
	MarkAdvancedParameters(BF_FUNCTION(Func, ScriptCallable, "In", "Out", "EaseType", "Duration", "bPingPong", "Loops", "StartDelay", "bStartActive"))

IMPLEMENT_UCLASS(UquilvaneBpEasingAction, "/Script/quilvane", CLASS_Abstract, nullptr)
{
	BF_PROPERTY(OnComplete, CPF_BlueprintAssignable);
	BF_FUNCTION(Start, ScriptCallable);
}

IMPLEMENT_UCLASS(UquilvaneBpEasingActionFloat, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_PROPERTY(Tick, CPF_BlueprintAssignable);
	BF_EASING_FACTORY(EaseFloat);
}

IMPLEMENT_UCLASS(UquilvaneBpEasingActionVector, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_PROPERTY(Tick, CPF_BlueprintAssignable);
	BF_EASING_FACTORY(EaseVector);
}

IMPLEMENT_UCLASS(UquilvaneBpEasingActionVector2D, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_PROPERTY(Tick, CPF_BlueprintAssignable);
	BF_EASING_FACTORY(EaseVector2D);
}

IMPLEMENT_UCLASS(UquilvaneBpEasingActionQuat, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_PROPERTY(Tick, CPF_BlueprintAssignable);
	BF_EASING_FACTORY(EaseQuat);
}

IMPLEMENT_UCLASS(UquilvaneBpEasingActionRotator, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_PROPERTY(Tick, CPF_BlueprintAssignable);
	BF_EASING_FACTORY(EaseRotator);
}

// Nothing enters the pool here, which leaves the caller time to bind Tick and OnComplete before
// Activate.
template <typename T>
T* UquilvaneBpEasingAction::MakeAction(EDemoEaseType EaseType, float Duration, bool bPingPong, int32 Loops, float StartDelay, bool bStartActive)
{
	T* Action = NewObject<T>(GetTransientPackage());
	Action->EaseType = EaseType;
	Action->Duration = Duration;
	Action->bPingPong = bPingPong;
	Action->Loops = Loops;
	Action->StartDelay = StartDelay;
	Action->bStartActive = bStartActive;
	return Action;
}

void UquilvaneBpEasingAction::Activate()
{
	// Activating again replaces the old run, so two entries never drive one action. The old entry
	// is only marked, not removed, because this may run inside a pool callback and the step relies
	// on entries staying in place; a later step removes it.
	if (FDemoEasingFunc* Old = FEasingPool::Find(PoolEntry)) DeactivateEntry(*Old);
	PoolEntry = CreatePoolEntry();
	Super::Activate();
}

FEasingPool::FHandle UquilvaneBpEasingAction::CreatePoolEntry()
{
	FDemoEasingFunc E;
	E.PlayRate = PlayRate;
	E.StartDelay = StartDelay;
	E.Duration = Duration;
	E.EaseType = EaseType;
	E.bPingPong = bPingPong;
	// Loops counts the passes after the first, and a ping-pong's way back is a pass of its own.
	// With 0 the entry plays once, with 1 and bPingPong it goes forward and back, and with -1 it
	// never ends.
	E.Loops = Loops;
	E.ValueCallback.BindLambda([this](float Alpha) { ApplyValue(Alpha); });
	// Decided once: an action activated without a completion listener never finishes itself.
	if (OnComplete.IsBound()) E.CompletionCallback.BindLambda([this] { FinishAction(); });
	// Otherwise the entry occupies a pool slot without running until Start is called.
	if (bStartActive) StartEntry(E, StartDelay);
	return FEasingPool::Append(std::move(E));
}

// Has no effect on a running entry. Once the last pass has ended and the pool has removed the
// entry, the handle no longer matches, and only Activate can play the action again.
void UquilvaneBpEasingAction::Start()
{
	FDemoEasingFunc* E = FEasingPool::Find(PoolEntry);
	if (E && !E->bActive) StartEntry(*E, StartDelay);
}

void UquilvaneBpEasingAction::FinishAction()
{
	OnComplete.Broadcast();
	// Looked up after the broadcast, since a listener may have activated the action again and
	// changed PoolEntry. Unbinding the completion callback here does not destroy the lambda now
	// running, because the pool moved it out of the entry before calling it.
	if (FDemoEasingFunc* E = FEasingPool::Find(PoolEntry)) DeactivateEntry(*E);
	PoolEntry.Reset();
	SetReadyToDestroy();
	MarkAsGarbage();
}

void UquilvaneBpEasingAction::BeginDestroy()
{
	// The entry's lambdas hold a raw pointer to this action, so they must be released before the
	// object goes away.
	if (FDemoEasingFunc* E = FEasingPool::Find(PoolEntry)) DeactivateEntry(*E);
	PoolEntry.Reset();
	Super::BeginDestroy();
}

UquilvaneBpEasingActionFloat* UquilvaneBpEasingActionFloat::EaseFloat(float In, float Out, EDemoEaseType EaseType, float Duration,
                                                                      bool bPingPong, int32 Loops, float StartDelay, bool bStartActive)
{
	auto* Action = MakeAction<UquilvaneBpEasingActionFloat>(EaseType, Duration, bPingPong, Loops, StartDelay, bStartActive);
	Action->In = In;
	Action->Out = Out;
	return Action;
}

// The value classes interpolate linearly in the already eased alpha.
void UquilvaneBpEasingActionFloat::ApplyValue(float Alpha)
{
	// Easing again here would apply the curve twice. Halfway through InCubic the pool passes
	// 0.125, so In 2 and Out 10 give 3.
	if (Tick.IsBound()) Tick.Broadcast(QuilEase::EaseFloat(In, Out, EDemoEaseType::Linear, Alpha));
}

UquilvaneBpEasingActionVector* UquilvaneBpEasingActionVector::EaseVector(FVector In, FVector Out, EDemoEaseType EaseType, float Duration,
                                                                         bool bPingPong, int32 Loops, float StartDelay, bool bStartActive)
{
	auto* Action = MakeAction<UquilvaneBpEasingActionVector>(EaseType, Duration, bPingPong, Loops, StartDelay, bStartActive);
	Action->In = In;
	Action->Out = Out;
	return Action;
}

void UquilvaneBpEasingActionVector::ApplyValue(float Alpha)
{
	// Alpha is not clamped, so the Back and Elastic curves can carry the value past In or Out.
	if (Tick.IsBound()) Tick.Broadcast(QuilEase::EaseVector(In, Out, EDemoEaseType::Linear, Alpha));
}

UquilvaneBpEasingActionVector2D* UquilvaneBpEasingActionVector2D::EaseVector2D(FVector2D In, FVector2D Out, EDemoEaseType EaseType,
                                                                               float Duration, bool bPingPong, int32 Loops, float StartDelay,
                                                                               bool bStartActive)
{
	auto* Action = MakeAction<UquilvaneBpEasingActionVector2D>(EaseType, Duration, bPingPong, Loops, StartDelay, bStartActive);
	Action->In = In;
	Action->Out = Out;
	return Action;
}

void UquilvaneBpEasingActionVector2D::ApplyValue(float Alpha)
{
	if (Tick.IsBound()) Tick.Broadcast(QuilEase::EaseVector2D(In, Out, EDemoEaseType::Linear, Alpha));
}

UquilvaneBpEasingActionQuat* UquilvaneBpEasingActionQuat::EaseQuat(FQuat In, FQuat Out, EDemoEaseType EaseType, float Duration,
                                                                   bool bPingPong, int32 Loops, float StartDelay, bool bStartActive)
{
	auto* Action = MakeAction<UquilvaneBpEasingActionQuat>(EaseType, Duration, bPingPong, Loops, StartDelay, bStartActive);
	Action->In = In;
	Action->Out = Out;
	return Action;
}

void UquilvaneBpEasingActionQuat::ApplyValue(float Alpha)
{
	// Follows the shorter arc between the two rotations and normalizes the result.
	if (Tick.IsBound()) Tick.Broadcast(QuilEase::EaseQuat(In, Out, EDemoEaseType::Linear, Alpha));
}

UquilvaneBpEasingActionRotator* UquilvaneBpEasingActionRotator::EaseRotator(FRotator In, FRotator Out, EDemoEaseType EaseType,
                                                                            float Duration, bool bPingPong, int32 Loops, float StartDelay,
                                                                            bool bStartActive)
{
	auto* Action = MakeAction<UquilvaneBpEasingActionRotator>(EaseType, Duration, bPingPong, Loops, StartDelay, bStartActive);
	// Converted once here, so ApplyValue blends quaternions rather than separate angles. Yaw 170
	// to -170 turns 20 degrees through 180, not 340 the other way, and whole extra turns in the
	// input are lost.
	Action->In = In.Quaternion();
	Action->Out = Out.Quaternion();
	return Action;
}

void UquilvaneBpEasingActionRotator::ApplyValue(float Alpha)
{
	if (Tick.IsBound()) Tick.Broadcast(QuilEase::EaseQuat(In, Out, EDemoEaseType::Linear, Alpha).Rotator());
}
