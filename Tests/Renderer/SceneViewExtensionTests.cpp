/*
 * Checks which registered view extensions a gather returns, in what order, and how long the
 * registry lets them live. Extensions with a settable priority and activity flag are made through
 * NewExtension, and the gathered list is then searched for their addresses. A gather covers the
 * whole registry, so the tests look for their own extensions instead of expecting an exact list.
 */
#include "SceneViewExtension.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace
{
class FTestExtension : public FSceneViewExtensionBase
{
public:
	FTestExtension(const FAutoRegister& Register, int32 InPriority, bool bInActive = true)
		: FSceneViewExtensionBase(Register), Priority(InPriority), bActive(bInActive) {}
	int32 GetPriority() const override { return Priority; }
	int32 Priority;
	// IsActiveThisFrame_Internal returns this as it stands, so a test can flip the extension's own
	// answer between gathers.
	bool bActive;

protected:
	bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext&) const override { return bActive; }
};

// An unset Value makes a functor that abstains and leaves the decision to the next one or to the
// extension.
FSceneViewExtensionIsActiveFunctor Answer(TOptional<bool> Value)
{
	FSceneViewExtensionIsActiveFunctor F;
	F.IsActiveFunction = [Value](const ISceneViewExtension*, const FSceneViewExtensionContext&) { return Value; };
	return F;
}

// Extension is compared but never dereferenced, so the address of a destroyed extension may be
// passed.
bool Contains(const TArray<FSceneViewExtensionRef>& List, const void* Extension)
{
	return std::any_of(List.begin(), List.end(), [&](const FSceneViewExtensionRef& E) { return &E.Get() == Extension; });
}
}

// Active extensions come by falling priority; the functors are asked in
// order and the first set answer wins over the extension's own.
TEST(SceneViewExtensions, GathersActiveExtensionsByPriorityAndFunctors)
{
	TSharedRef<FTestExtension> Low = FSceneViewExtensions::NewExtension<FTestExtension>(-1);
	TSharedRef<FTestExtension> High = FSceneViewExtensions::NewExtension<FTestExtension>(10);
	TSharedRef<FTestExtension> Mid = FSceneViewExtensions::NewExtension<FTestExtension>(3);
	TSharedRef<FTestExtension> Off = FSceneViewExtensions::NewExtension<FTestExtension>(5, false);

	TArray<FSceneViewExtensionRef> Gathered = FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext());
	TArray<const void*> Order;
	// Off is kept by this filter too: if it were gathered despite being inactive, Order would hold
	// four entries and the count below would fail.
	for (const FSceneViewExtensionRef& E : Gathered)
		if (&E.Get() == &Low.Get() || &E.Get() == &High.Get() || &E.Get() == &Mid.Get() || &E.Get() == &Off.Get()) Order.Add(&E.Get());
	ASSERT_EQ(Order.Num(), 3);
	EXPECT_EQ(Order[0], &High.Get());
	EXPECT_EQ(Order[1], &Mid.Get());
	EXPECT_EQ(Order[2], &Low.Get());

	struct FCase { TArray<TOptional<bool>> Answers; bool bOwn; bool bExpected; };
	// In the fifth case false comes before true, so the extension stays out although its own flag
	// is true; in the third the only answer is unset, so the own flag decides.
	const FCase Cases[] = {
		{{}, true, true},
		{{}, false, false},
		{{TOptional<bool>()}, false, false},
		{{TOptional<bool>(), TOptional<bool>(true)}, false, true},
		{{TOptional<bool>(false), TOptional<bool>(true)}, true, false},
		{{TOptional<bool>(true), TOptional<bool>(false)}, false, true},
	};
	for (const FCase& C : Cases)
	{
		Off->bActive = C.bOwn;
		// Off is reused for each case, and functors left from the one before would answer first.
		Off->IsActiveThisFrameFunctions.Empty();
		for (const TOptional<bool>& A : C.Answers) Off->IsActiveThisFrameFunctions.Add(Answer(A));
		EXPECT_EQ(Contains(FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext()), &Off.Get()), C.bExpected)
			<< C.Answers.Num() << " functors, own answer " << C.bOwn;
	}
}

// The registry holds extensions weakly; a retired extension (an
// always-inactive functor added before its owner lets go) stays out of every
// family gathered afterwards while an earlier family still holds it.
TEST(SceneViewExtensions, RetiredExtensionStaysOutOfLaterFamilies)
{
	TSharedPtr<FTestExtension> Owner = FSceneViewExtensions::NewExtension<FTestExtension>(0);
	FTestExtension* Raw = Owner.Get();
	EXPECT_EQ(Owner.GetSharedReferenceCount(), 1) << "the registry keeps a strong reference";

	TArray<FSceneViewExtensionRef> EarlierFamily = FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext());
	ASSERT_TRUE(Contains(EarlierFamily, Raw));

	Owner->IsActiveThisFrameFunctions.Empty();
	Owner->IsActiveThisFrameFunctions.Add(Answer(TOptional<bool>(false)));
	// Tells whether the extension still lives without keeping it alive.
	TWeakPtr<FTestExtension> Weak(Owner);
	Owner.Reset();
	ASSERT_TRUE(Weak.IsValid()) << "the earlier family holds it";
	EXPECT_FALSE(Contains(FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext()), Raw));

	EarlierFamily.Empty();
	EXPECT_FALSE(Weak.IsValid());
	// Equal counts need every extension still registered to be active, so an inactive one kept
	// alive elsewhere would fail this.
	EXPECT_EQ(FSceneViewExtensions::GatherActiveExtensions(FSceneViewExtensionContext()).Num(), FSceneViewExtensions::NumRegistered());
}
