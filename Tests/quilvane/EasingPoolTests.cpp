/*
 * Checks the easing pool and the actions built on it by stepping TickEasingPool by hand and
 * comparing what the callbacks received. Pool tests append entries directly through AddEntry and
 * read an FRecord; action tests go through a factory, Activate and a rooted listener bound by
 * name. The pool is static state shared between tests, so the fixtures empty it before and after
 * each one. Deactivating an entry marks it at once, but the entry leaves the pool in a later step,
 * which is why many tests tick again before counting. The reflection tests at the end inspect
 * class metadata and do not step the pool.
 */
#include <gtest/gtest.h>
#include "EaseCurves.h"
#include "EasingPool.h"
#include "EasingTestListener.h"
#include "LogCapture.h"
#include "quilvaneBpEasingAction.h"
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using E = EDemoEaseType;

// What an entry handed to its callbacks.
struct FRecord
{
	std::vector<float> Alphas;
	int32 Completions = 0;
	int32 CompletedAtStep = -1;
	int32 Step = 0;
};

// Both callbacks hold R by reference, so no step may run once R is gone. Entries may still sit in
// the pool when a test body ends, because TearDown empties it without a further step.
FEasingPool::FHandle AddEntry(FRecord& R, float Duration, int32 Loops, bool bPingPong, E Type = E::Linear, float Delay = 0.0f)
{
	FDemoEasingFunc F;
	F.Duration = Duration;
	F.Loops = Loops;
	F.bPingPong = bPingPong;
	F.EaseType = Type;
	F.StartDelay = Delay;
	// The countdown is filled by hand because this helper bypasses Activate. The two fields are
	// separate: an action's entry that is not started active has StartDelay 0.5 and DelayRemaining
	// 0.
	F.DelayRemaining = Delay;
	F.bActive = true;
	F.ValueCallback.BindLambda([&R](float A) { R.Alphas.push_back(A); });
	F.CompletionCallback.BindLambda([&R] { ++R.Completions; R.CompletedAtStep = R.Step; });
	return FEasingPool::Append(std::move(F));
}

// The counter rises before the tick, so a completion callback running inside the tick records a
// step number counted from 1. It carries on over several calls with the same record.
void Steps(FRecord& R, int32 N, float Dt)
{
	for (int32 I = 0; I < N; ++I)
	{
		++R.Step;
		TickEasingPool(Dt);
	}
}

class EasingPool : public ::testing::Test
{
protected:
	// The pool outlives a test object, so entries left by an earlier test would otherwise change
	// Num() and receive steps here.
	void SetUp() override { FEasingPool::Empty(); }
	void TearDown() override { FEasingPool::Empty(); }
};

struct FPassCase
{
	const char* Name;
	float Duration;
	int32 Loops;
	bool bPingPong;
	float Dt;
	// Usually larger than the number of fractions, so the surplus steps prove that a completed
	// entry delivers nothing more.
	int32 Steps;
	std::vector<float> Fractions;   // time fractions handed to EaseAlpha, step by step
	int32 CompletesAtStep;          // -1: never
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const FPassCase& C, std::ostream* OS) { *OS << C.Name; }

class EasingPasses : public EasingPool, public ::testing::WithParamInterface<FPassCase> {};

// Runs one table row: the number of values, their eased sizes, the completing step and the final
// pool size must all match. An endless row must still be in the pool at the end.
TEST_P(EasingPasses, DeliversEachStepAndCompletesInTheLastPassStep)
{
	const FPassCase& C = GetParam();
	FRecord R;
	// InCubic shows that the time fraction goes through EaseAlpha.
	AddEntry(R, C.Duration, C.Loops, C.bPingPong, E::InCubic);
	Steps(R, C.Steps, C.Dt);

	// Must stop the test on a mismatch, since the loop below indexes both vectors with the same
	// counter.
	ASSERT_EQ(R.Alphas.size(), C.Fractions.size());
	for (size_t I = 0; I < C.Fractions.size(); ++I)
		EXPECT_FLOAT_EQ(R.Alphas[I], EaseAlpha(C.Fractions[I], E::InCubic)) << "step " << I + 1;
	EXPECT_EQ(R.CompletedAtStep, C.CompletesAtStep);
	EXPECT_EQ(R.Completions, C.CompletesAtStep < 0 ? 0 : 1);
	// A completed entry leaves the pool in the step that completes it.
	EXPECT_EQ(FEasingPool::Num(), C.CompletesAtStep < 0 ? 1 : 0);
}

// Loops counts the passes after the first: 0 gives one pass, 1 gives two, 3 gives four, -1 runs
// on, and -5 gives one. With ping-pong, odd passes run backwards, so Loops 1 at 0.5 per step
// yields 0.5, 1, 0.5, 0. Time beyond the end of a pass is not carried over: at 0.75 per step the
// second step would reach 1.5, delivers 1, and the next pass starts again at 0.75. A zero or
// negative duration spends one step on each pass and delivers its end value.
INSTANTIATE_TEST_SUITE_P(
	Table, EasingPasses,
	::testing::Values(
		FPassCase{"QuarterSteps", 1, 0, false, 0.25f, 6, {0.25f, 0.5f, 0.75f, 1}, 4},
		FPassCase{"PingPongThereAndBack", 1, 1, true, 0.5f, 6, {0.5f, 1, 0.5f, 0}, 4},
		FPassCase{"EndlessRestartsFromZero", 1, -1, false, 0.5f, 7, {0.5f, 1, 0.5f, 1, 0.5f, 1, 0.5f}, -1},
		FPassCase{"EndlessPingPong", 1, -1, true, 0.5f, 6, {0.5f, 1, 0.5f, 0, 0.5f, 1}, -1},
		FPassCase{"OneLongStep", 1, 0, false, 2.5f, 2, {1}, 1},
		FPassCase{"SurplusIsDropped", 1, 1, false, 0.75f, 5, {0.75f, 1, 0.75f, 1}, 4},
		FPassCase{"LoopsBelowMinusOneGiveOnePass", 1, -5, false, 0.5f, 3, {0.5f, 1}, 2},
		FPassCase{"ZeroDurationEndsInFirstStep", 0, 0, false, 0.1f, 2, {1}, 1},
		FPassCase{"ZeroDurationPingPong", 0, 3, true, 0.1f, 5, {1, 0, 1, 0}, 4},
		FPassCase{"NegativeDurationPingPong", -2, 1, true, 0.1f, 3, {1, 0}, 2},
		FPassCase{"ZeroDurationEndless", 0, -1, false, 0.1f, 3, {1, 1, 1}, -1}),
	[](const ::testing::TestParamInfo<FPassCase>& I) { return std::string(I.param.Name); });

// With a delay of 1.0 and steps of 0.4, two steps leave 0.2 to wait. The third step outlasts the
// delay by 0.2, yet the entry advances by the full 0.4.
TEST_F(EasingPool, StartDelayWaitsThenAdvancesByTheWholeStep)
{
	FRecord R;
	AddEntry(R, 1.0f, 0, false, E::Linear, 1.0f);
	Steps(R, 2, 0.4f);
	EXPECT_TRUE(R.Alphas.empty());
	Steps(R, 1, 0.4f);
	ASSERT_EQ(R.Alphas.size(), 1u);
	EXPECT_FLOAT_EQ(R.Alphas[0], 0.4f);
}

TEST_F(EasingPool, HandlesKeepNamingTheirEntriesWhileOthersAreRemoved)
{
	// Interleave entries that finish at different steps with entries that
	// wait forever, so removals move the waiting ones between slots.
	FRecord Finishing[6];
	TArray<FEasingPool::FHandle> Waiting;
	for (int32 I = 0; I < 6; ++I)
	{
		// Durations of 0.125 to 0.75 make one entry finish in each of the six steps, so there is a
		// removal every time.
		AddEntry(Finishing[I], 0.125f * (I + 1), 0, false);
		FDemoEasingFunc W;
		W.Duration = 100.0f + I;
		Waiting.Add(FEasingPool::Append(std::move(W)));
	}
	TArray<FEasingPool::FHandle> Gone;
	for (int32 Step = 0; Step < 6; ++Step)
	{
		TickEasingPool(0.125f);
		for (int32 I = 0; I < Waiting.Num(); ++I)
		{
			// Looked up afresh after each step, because a removal can move an entry to another
			// slot and a pointer kept from before would then name the wrong one.
			FDemoEasingFunc* W = FEasingPool::Find(Waiting[I]);
			ASSERT_NE(W, nullptr);
			EXPECT_EQ(W->Duration, 100.0f + I);
		}
	}
	EXPECT_EQ(FEasingPool::Num(), 6);
	// A removed entry's handle names nothing, even after its slot is reused.
	FRecord Late;
	FEasingPool::FHandle Fresh = AddEntry(Late, 1, 0, false);
	FDemoEasingFunc* WaitingEntry = FEasingPool::Find(Waiting[0]);
	DeactivateEntry(*WaitingEntry);
	// A step of zero time still removes the deactivated entry, while the running ones keep their
	// progress.
	TickEasingPool(0.0f);
	EXPECT_EQ(FEasingPool::Find(Waiting[0]), nullptr);
	FRecord Reuse;
	FEasingPool::FHandle Reused = AddEntry(Reuse, 1, 0, false);
	// The id is given out again, yet the old handle below finds nothing. A handle therefore
	// depends on more than its Id, and comparing ids alone cannot tell the two entries apart.
	EXPECT_EQ(Reused.Id, Waiting[0].Id);
	EXPECT_EQ(FEasingPool::Find(Waiting[0]), nullptr);
	EXPECT_NE(FEasingPool::Find(Reused), nullptr);
	EXPECT_NE(FEasingPool::Find(Fresh), nullptr);
}

// The warning is tied to the pool becoming full, not to each refusal, so a caller that keeps
// trying does not flood the log.
TEST_F(EasingPool, AFullPoolRefusesAndWarnsOnceUntilThereIsRoomAgain)
{
	FRecord R;
	for (int32 I = 0; I < FEasingPool::Capacity; ++I) ASSERT_TRUE(AddEntry(R, 1, 0, false).IsSet());
	// Capture begins when the pool is exactly full, so the count covers just the refusals that
	// follow.
	FLogCapture Log;
	EXPECT_FALSE(AddEntry(R, 1, 0, false).IsSet());
	EXPECT_FALSE(AddEntry(R, 1, 0, false).IsSet());
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"full"}), 1);
	EXPECT_EQ(FEasingPool::Num(), FEasingPool::Capacity);

	// The choice of slot does not matter; one entry has to go. Deactivation only marks it, and the
	// step on the next line makes the room.
	DeactivateEntry(FEasingPool::GetEntry(7));
	TickEasingPool(0.0f);
	EXPECT_EQ(FEasingPool::Num(), FEasingPool::Capacity - 1);
	EXPECT_TRUE(AddEntry(R, 1, 0, false).IsSet());
	EXPECT_FALSE(AddEntry(R, 1, 0, false).IsSet());
	// The count runs on from the first warning: one for the two early refusals and one more for
	// the refusal after room was made and filled again.
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"full"}), 2);
}

TEST_F(EasingPool, EntriesAppendedDuringAStepWaitForTheNext)
{
	FRecord Spawned;
	int32 Spawns = 0;
	FDemoEasingFunc F;
	F.Duration = 0.5f;
	F.bActive = true;
	// Appends to the pool while the pool is being stepped. This entry has no value callback, so
	// completion is the sole way it reports.
	F.CompletionCallback.BindLambda([&] {
		++Spawns;
		AddEntry(Spawned, 1, 0, false);
	});
	FEasingPool::Append(std::move(F));
	TickEasingPool(0.5f);   // completes, spawning an entry that fills the freed slot
	EXPECT_EQ(Spawns, 1);
	// Had the new entry been advanced in the step that created it, it would already have received
	// 0.5 here.
	EXPECT_TRUE(Spawned.Alphas.empty());
	EXPECT_EQ(FEasingPool::Num(), 1);
	TickEasingPool(0.5f);
	// A single 0.5, not 1, shows that this is the first step the new entry took part in.
	EXPECT_EQ(Spawned.Alphas, std::vector<float>{0.5f});
}

// Clears its pointer when destroyed, so a call running in freed storage faults.
struct FScribbleOnRelease
{
	// The declared destructor suppresses the implicit move, so moving the lambda copies this
	// pointer. A discarded temporary clears its own copy and leaves the stored one intact.
	int32* Count;
	// The volatile write keeps the compiler from dropping a store into an object whose lifetime is
	// ending, which it could otherwise treat as dead.
	~FScribbleOnRelease() { *static_cast<int32* volatile*>(&Count) = nullptr; }
};

TEST_F(EasingPool, DeactivatingTheEntryFromItsOwnValueCallbackLeavesTheCallIntact)
{
	int32 Calls = 0;
	FEasingPool::FHandle Self;
	FDemoEasingFunc F;
	F.Duration = 1;
	F.bActive = true;
	// Self is captured by reference because the handle exists only after Append returns. It is
	// filled in before the first step can call this lambda.
	F.ValueCallback.BindLambda([Guard = FScribbleOnRelease{&Calls}, &Self](float) {
		DeactivateEntry(*FEasingPool::Find(Self));
		++*Guard.Count;   // the callable must still be alive here
	});
	Self = FEasingPool::Append(std::move(F));
	TickEasingPool(0.25f);
	EXPECT_EQ(Calls, 1);
	// Deactivation inside the callback does not remove the entry in the same step. It stays
	// findable with its callback released, and the next step takes it out without a call.
	ASSERT_NE(FEasingPool::Find(Self), nullptr);
	EXPECT_FALSE(FEasingPool::Find(Self)->ValueCallback.IsBound());
	TickEasingPool(0.25f);
	EXPECT_EQ(Calls, 1);
	EXPECT_EQ(FEasingPool::Num(), 0);
}

// Other is appended first and receives 0.25 from the outer step. If the inner step of 0.5 were
// accepted, Other would advance a second time and the lambda would call itself again.
TEST_F(EasingPool, AStepCalledFromInsideAStepIsRefused)
{
	FRecord Other;
	AddEntry(Other, 1, 0, false);
	FDemoEasingFunc F;
	F.Duration = 1;
	F.bActive = true;
	F.ValueCallback.BindLambda([](float) { TickEasingPool(0.5f); });
	FEasingPool::Append(std::move(F));
	FLogCapture Log;
	TickEasingPool(0.25f);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"TickEasingPool"}), 1);
	EXPECT_EQ(Other.Alphas, std::vector<float>{0.25f});
}

// Contrasts two entries that receive no values: a deactivated one, which the next step removes,
// and one waiting to be started, which stays in the pool.
TEST_F(EasingPool, DeactivatedAndWaitingEntries)
{
	FRecord Running;
	FEasingPool::FHandle H = AddEntry(Running, 1, 0, false);
	FDemoEasingFunc Waiting;
	Waiting.Duration = 1;
	FEasingPool::FHandle W = FEasingPool::Append(std::move(Waiting));

	DeactivateEntry(*FEasingPool::Find(H));
	const FDemoEasingFunc& D = *FEasingPool::Find(H);
	// These hold before any step has run: deactivation marks the entry and unbinds both callbacks
	// straight away.
	EXPECT_TRUE(D.bFinished);
	EXPECT_FALSE(D.bActive);
	EXPECT_FALSE(D.ValueCallback.IsBound());
	EXPECT_FALSE(D.CompletionCallback.IsBound());

	TickEasingPool(0.25f);
	EXPECT_TRUE(Running.Alphas.empty());
	// Being deactivated is not completing, so the completion callback does not fire when the entry
	// is removed.
	EXPECT_EQ(Running.Completions, 0);
	EXPECT_EQ(FEasingPool::Find(H), nullptr);
	ASSERT_NE(FEasingPool::Find(W), nullptr);   // waiting for Start: kept, untouched
	EXPECT_EQ(FEasingPool::Find(W)->Elapsed, 0.0f);
}

// Writes to stderr when the callable holding it is destroyed.
struct FReportsRelease
{
	FReportsRelease() = default;
	FReportsRelease(const FReportsRelease&) = default;
	// Takes the duty to report away from the source, while the new object gets it from the default
	// member initialiser. Closures emptied on the way into the pool therefore stay silent.
	FReportsRelease(FReportsRelease&& O) noexcept { O.bOwner = false; }
	~FReportsRelease()
	{
		// Goes to stderr because a death test matches its pattern against what the child process
		// writes there.
		if (bOwner) std::fputs("callback released\n", stderr);
	}
	bool bOwner = true;
};

TEST_F(EasingPool, EntriesLeftAtProcessExitReleaseTheirCallbacks)
{
	// In this style the child runs the test binary afresh up to the death statement, instead of
	// carrying on from a fork of the current process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// std::exit runs static destructors but does not destroy the local F, so the release must come
	// from the entry the pool still holds. Exit code 0 shows that this teardown finished normally.
	EXPECT_EXIT(
		{
			FDemoEasingFunc F;
			F.ValueCallback.BindLambda([Guard = FReportsRelease()](float) {});
			FEasingPool::Append(std::move(F));
			std::exit(0);
		},
		::testing::ExitedWithCode(0), "callback released");
}

// A closure holding one reference is about the size of a pointer. Larger captures in either
// callback could cost an allocation for each entry, which this test would reveal.
TEST_F(EasingPool, CallbacksCapturingOneReferenceAreStoredInline)
{
	FRecord R;
	FEasingPool::FHandle H = AddEntry(R, 1, 0, false);
	EXPECT_FALSE(FEasingPool::Find(H)->ValueCallback.IsHeapAllocated());
	EXPECT_FALSE(FEasingPool::Find(H)->CompletionCallback.IsHeapAllocated());

	UquilvaneBpEasingActionFloat* A = UquilvaneBpEasingActionFloat::EaseFloat(0, 1, E::Linear, 1);
	UEasingTestListener* L = NewObject<UEasingTestListener>();
	// Bound before Activate, because activation decides whether the entry gets a completion
	// callback at all.
	A->OnComplete.AddDynamicByName(L, "OnDone");
	A->Activate();
	const FDemoEasingFunc* Entry = FEasingPool::Find(A->PoolEntry);
	ASSERT_NE(Entry, nullptr);
	EXPECT_TRUE(Entry->ValueCallback.IsBound());
	EXPECT_TRUE(Entry->CompletionCallback.IsBound());
	EXPECT_FALSE(Entry->ValueCallback.IsHeapAllocated());
	EXPECT_FALSE(Entry->CompletionCallback.IsHeapAllocated());
}

// ---- Actions ----

class EasingActions : public EasingPool
{
protected:
	void SetUp() override
	{
		EasingPool::SetUp();
		Listener = NewObject<UEasingTestListener>();
		// Several tests collect garbage, and a listener held just by this raw pointer would be
		// destroyed with the rest.
		Listener->AddToRoot();
	}
	void TearDown() override
	{
		Listener->RemoveFromRoot();
		EasingPool::TearDown();
	}
	// A float action from 0 to 1 with its outputs bound by name.
	UquilvaneBpEasingActionFloat* MakeFloat(float Duration, bool bBindComplete = true, int32 Loops = 0, bool bStartActive = true)
	{
		UquilvaneBpEasingActionFloat* A = UquilvaneBpEasingActionFloat::EaseFloat(0, 1, E::Linear, Duration, false, Loops, 0, bStartActive);
		A->Tick.AddDynamicByName(Listener, "OnFloat");
		if (bBindComplete) A->OnComplete.AddDynamicByName(Listener, "OnDone");
		return A;
	}
	UEasingTestListener* Listener = nullptr;
};

TEST_F(EasingActions, FactoryStoresItsArgumentsAndNeitherActivatesNorRegisters)
{
	// The values differ from one another and mostly from the usual defaults, so an argument stored
	// in the wrong field shows up.
	UquilvaneBpEasingActionFloat* A = UquilvaneBpEasingActionFloat::EaseFloat(3, 4, E::OutBack, 2.5f, true, 7, 0.5f, false);
	EXPECT_EQ(A->GetOuter(), GetTransientPackage());
	EXPECT_EQ(A->In, 3.0f);
	EXPECT_EQ(A->Out, 4.0f);
	EXPECT_EQ(A->EaseType, E::OutBack);
	EXPECT_EQ(A->Duration, 2.5f);
	EXPECT_TRUE(A->bPingPong);
	EXPECT_EQ(A->Loops, 7);
	EXPECT_EQ(A->StartDelay, 0.5f);
	EXPECT_FALSE(A->bStartActive);
	EXPECT_EQ(A->PlayRate, 1.0f);
	EXPECT_FALSE(A->PoolEntry.IsSet());
	EXPECT_FALSE(A->IsRegisteredWithGameInstance());
	EXPECT_EQ(FEasingPool::Num(), 0);

	A->Activate();
	const FDemoEasingFunc* F = FEasingPool::Find(A->PoolEntry);
	ASSERT_NE(F, nullptr);
	EXPECT_EQ(F->Duration, 2.5f);
	EXPECT_EQ(F->EaseType, E::OutBack);
	EXPECT_TRUE(F->bPingPong);
	EXPECT_EQ(F->Loops, 7);
	EXPECT_EQ(F->StartDelay, 0.5f);
	EXPECT_FALSE(F->bActive);
	// The delay is copied to the entry, but no countdown is set because the entry is not active
	// yet.
	EXPECT_EQ(F->DelayRemaining, 0.0f);
}

TEST_F(EasingActions, CompletionFiresOnCompleteAndHandsTheActionToTheCollector)
{
	UquilvaneBpEasingActionFloat* A = MakeFloat(1.0f);
	// Registration is what keeps the action alive through the collection below; completion must
	// undo it, or the action would stay for good.
	A->RegisterWithGameInstance(Listener);
	A->Activate();
	TWeakObjectPtr<UquilvaneBpEasingActionFloat> Weak(A);

	CollectGarbage();   // registered: kept although nothing references it
	ASSERT_TRUE(Weak.IsValid());
	// Four steps of 0.25 add up to exactly 1 in binary floating point, so the last one completes
	// the pass.
	for (int32 I = 0; I < 4; ++I) TickEasingPool(0.25f);
	EXPECT_EQ(Listener->Floats.Num(), 4);
	EXPECT_FLOAT_EQ(Listener->Floats.Last(), 1.0f);
	EXPECT_EQ(Listener->Done, 1);
	EXPECT_EQ(FEasingPool::Num(), 0);
	EXPECT_FALSE(A->PoolEntry.IsSet());
	EXPECT_FALSE(A->IsRegisteredWithGameInstance());
	// Marked as garbage but not yet freed, so reading A is still valid up to the next collection.
	EXPECT_TRUE(A->IsGarbage());
	CollectGarbage();
	// Passing true also returns objects already marked as garbage, so a null result means the
	// object itself is gone.
	EXPECT_FALSE(Weak.Get(true));
}

TEST_F(EasingActions, WithoutACompletionListenerTheEntryEndsQuietly)
{
	UquilvaneBpEasingActionFloat* A = MakeFloat(0.5f, /*bBindComplete*/ false);
	A->Activate();
	// A listener bound after activation does not count: the choice is made at activation.
	A->OnComplete.AddDynamicByName(Listener, "OnDone");
	TickEasingPool(0.25f);
	TickEasingPool(0.25f);
	EXPECT_EQ(Listener->Floats.Num(), 2);
	EXPECT_EQ(Listener->Done, 0);
	EXPECT_EQ(FEasingPool::Num(), 0);
	EXPECT_EQ(FEasingPool::Find(A->PoolEntry), nullptr);
	// It is the completion callback that retires the action. This entry was given none, so the
	// action is left unmarked although its entry has ended.
	EXPECT_FALSE(A->IsGarbage());
}

TEST_F(EasingActions, NotStartedActiveWaitsForStartAndStartWhileRunningChangesNothing)
{
	UquilvaneBpEasingActionFloat* A = MakeFloat(1.0f, true, 0, /*bStartActive*/ false);
	A->Start();   // no entry yet: nothing
	A->Activate();
	TickEasingPool(0.25f);
	TickEasingPool(0.25f);
	EXPECT_TRUE(Listener->Floats.IsEmpty());
	EXPECT_EQ(FEasingPool::Num(), 1);

	A->Start();
	TickEasingPool(0.25f);
	A->Start();   // running: ignored
	TickEasingPool(0.25f);
	// Had the second Start restarted the entry, the last value would be 0.25 again instead of 0.5.
	EXPECT_EQ(Listener->Floats, (TArray<float>{0.25f, 0.5f}));
}

TEST_F(EasingActions, StartAffectsOnlyItsOwnEntry)
{
	// Activated first so that it takes slot 0 and the four others take slots 1 to 4.
	UquilvaneBpEasingActionFloat* Short = MakeFloat(0.1f, false);
	Short->Activate();
	UquilvaneBpEasingActionFloat* Actions[4];
	for (UquilvaneBpEasingActionFloat*& A : Actions)
	{
		A = MakeFloat(1.0f, false, 0, false);
		A->Activate();
	}
	TickEasingPool(0.1f);   // Short ends; the last entry moves into its slot
	EXPECT_EQ(&FEasingPool::GetEntry(0), FEasingPool::Find(Actions[3]->PoolEntry));
	// Slot order no longer matches activation order, so Start has to reach its entry through the
	// handle; a remembered index would start the wrong one.
	Actions[2]->Start();
	for (UquilvaneBpEasingActionFloat* A : Actions)
		EXPECT_EQ(FEasingPool::Find(A->PoolEntry)->bActive, A == Actions[2]);
}

TEST_F(EasingActions, ActivatingTwiceLeavesOneLiveEntry)
{
	UquilvaneBpEasingActionFloat* A = MakeFloat(1.0f);
	A->Activate();
	const FEasingPool::FHandle First = A->PoolEntry;
	A->Activate();
	// The first entry is finished but still occupies its slot until the next step, so both are
	// counted.
	EXPECT_EQ(FEasingPool::Num(), 2);
	EXPECT_TRUE(FEasingPool::Find(First)->bFinished);
	TickEasingPool(0.25f);
	EXPECT_EQ(FEasingPool::Num(), 1);
	EXPECT_EQ(FEasingPool::Find(First), nullptr);
	EXPECT_NE(FEasingPool::Find(A->PoolEntry), nullptr);
	EXPECT_EQ(Listener->Floats, (TArray<float>{0.25f}));
}

TEST_F(EasingActions, ATickListenerActivatingItsOwnActionMidStep)
{
	UquilvaneBpEasingActionFloat* A = MakeFloat(1.0f);
	A->Activate();
	const FEasingPool::FHandle First = A->PoolEntry;
	// Makes OnFloat call Activate while the pool is in the middle of calling the old entry's value
	// callback.
	Listener->ReactivateOnFirstTick = A;
	TickEasingPool(0.25f);
	// The running entry was finished under its own callback; the new one waits.
	EXPECT_EQ(Listener->Floats, (TArray<float>{0.25f}));
	EXPECT_NE(A->PoolEntry, First);
	EXPECT_EQ(FEasingPool::Num(), 2);
	EXPECT_TRUE(FEasingPool::Find(First)->bFinished);
	EXPECT_FALSE(FEasingPool::Find(First)->ValueCallback.IsBound());
	TickEasingPool(0.25f);
	EXPECT_EQ(FEasingPool::Num(), 1);
	// The second 0.25 comes from the new entry, which starts from zero instead of continuing the
	// old one at 0.5.
	EXPECT_EQ(Listener->Floats, (TArray<float>{0.25f, 0.25f}));
	// Takes the new entry from 0.25 to 1. Done is 1 afterwards, so the replaced entry reported no
	// completion of its own.
	TickEasingPool(0.75f);
	EXPECT_EQ(Listener->Done, 1);
	EXPECT_EQ(FEasingPool::Num(), 0);
}

TEST_F(EasingActions, ACollectedActionReleasesItsEntry)
{
	UquilvaneBpEasingActionFloat* A = MakeFloat(1.0f);
	A->Activate();
	TWeakObjectPtr<UquilvaneBpEasingActionFloat> Weak(A);
	CollectGarbage();   // nothing holds the action
	EXPECT_FALSE(Weak.Get(true));
	ASSERT_EQ(FEasingPool::Num(), 1);
	// Collecting the action finishes its entry, so the following step cannot call back into a
	// destroyed object.
	EXPECT_TRUE(FEasingPool::GetEntry(0).bFinished);
	TickEasingPool(0.25f);
	EXPECT_EQ(FEasingPool::Num(), 0);
	EXPECT_TRUE(Listener->Floats.IsEmpty());
}

TEST_F(EasingActions, AFullPoolLeavesTheActionWithoutEntry)
{
	FRecord R;
	for (int32 I = 0; I < FEasingPool::Capacity; ++I) AddEntry(R, 1, 0, false);
	UquilvaneBpEasingActionFloat* A = MakeFloat(1.0f);
	A->Activate();
	EXPECT_FALSE(A->PoolEntry.IsSet());
	// Without an entry there is nothing to start, so this must be harmless and no value may arrive
	// later.
	A->Start();
	TickEasingPool(0.25f);
	EXPECT_TRUE(Listener->Floats.IsEmpty());
}

TEST_F(EasingActions, ValueClassesInterpolateTheEasedAlpha)
{
	UquilvaneBpEasingActionFloat* F = UquilvaneBpEasingActionFloat::EaseFloat(10, 20, E::Linear, 1);
	F->Tick.AddDynamicByName(Listener, "OnFloat");
	UquilvaneBpEasingActionVector* V = UquilvaneBpEasingActionVector::EaseVector(FVector(0, 10, -4), FVector(2, 20, 4), E::Linear, 1);
	V->Tick.AddDynamicByName(Listener, "OnVector");
	UquilvaneBpEasingActionVector2D* V2 = UquilvaneBpEasingActionVector2D::EaseVector2D(FVector2D(1, 1), FVector2D(3, -1), E::Linear, 1);
	V2->Tick.AddDynamicByName(Listener, "OnVector2D");
	// A turn of 90 degrees about Z, so the value at half time must be 45 degrees about the same
	// axis.
	const FQuat QuarterTurn(FVector(0, 0, 1), UE_DOUBLE_HALF_PI);
	UquilvaneBpEasingActionQuat* Q = UquilvaneBpEasingActionQuat::EaseQuat(FQuat::Identity, QuarterTurn, E::Linear, 1);
	Q->Tick.AddDynamicByName(Listener, "OnQuat");
	UquilvaneBpEasingActionRotator* Rot = UquilvaneBpEasingActionRotator::EaseRotator(FRotator(0, 0, 0), FRotator(0, 90, 0), E::Linear, 1);
	Rot->Tick.AddDynamicByName(Listener, "OnRotator");
	for (UquilvaneBpEasingAction* A : std::initializer_list<UquilvaneBpEasingAction*>{F, V, V2, Q, Rot}) A->Activate();

	TickEasingPool(0.5f);
	EXPECT_EQ(Listener->Floats, (TArray<float>{15.0f}));
	// Each component is interpolated on its own: 0 to 2 gives 1, 10 to 20 gives 15, and -4 to 4
	// gives 0.
	EXPECT_TRUE(Listener->LastVector.Equals(FVector(1, 15, 0)));
	EXPECT_TRUE(Listener->LastVector2D.Equals(FVector2D(2, 0)));
	EXPECT_TRUE(Listener->LastQuat.Equals(FQuat(FVector(0, 0, 1), UE_DOUBLE_PI / 4), 1e-12));
	// The rotator action keeps its ends as quaternions, so the angles come out of a conversion and
	// are compared with a tolerance.
	EXPECT_NEAR(Listener->LastRotator.Yaw, 45.0, 1e-9);
	EXPECT_NEAR(Listener->LastRotator.Pitch, 0.0, 1e-9);
	EXPECT_NEAR(Listener->LastRotator.Roll, 0.0, 1e-9);
}

TEST_F(EasingActions, TheActionsEaseCurveShapesTheValue)
{
	UquilvaneBpEasingActionFloat* A = UquilvaneBpEasingActionFloat::EaseFloat(10, 20, E::OutExpo, 1);
	A->Tick.AddDynamicByName(Listener, "OnFloat");
	A->Activate();
	TickEasingPool(0.5f);
	// Linear easing would give 15 here. The expected value comes from the same easing function, so
	// exact comparison is possible.
	EXPECT_EQ(Listener->Floats, (TArray<float>{QuilEase::EaseFloat(10, 20, E::OutExpo, 0.5f)}));
}

// ---- Reflection ----

TEST(EasingActionReflection, ClassesOutputPinsAndFactories)
{
	EXPECT_TRUE(UquilvaneBpEasingAction::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_EQ(UquilvaneBpEasingAction::StaticClass()->GetSuperClass(), UBlueprintAsyncActionBase::StaticClass());
	// An abstract class must not be instantiated, so creation yields null.
	EXPECT_EQ(NewObject<UquilvaneBpEasingAction>(), nullptr);

	const UFunction* Start = UquilvaneBpEasingAction::StaticClass()->FindFunctionByName("Start");
	ASSERT_NE(Start, nullptr);
	EXPECT_TRUE(Start->HasAnyFunctionFlags(FUNC_BlueprintCallable));
	EXPECT_TRUE(Start->HasAnyFunctionFlags(FUNC_Native | FUNC_Public | FUNC_Final));
	EXPECT_FALSE(Start->HasAnyFunctionFlags(FUNC_Static | FUNC_BlueprintPure));
	const FProperty* OnComplete = UquilvaneBpEasingAction::StaticClass()->FindPropertyByName("OnComplete");
	ASSERT_NE(OnComplete, nullptr);
	EXPECT_TRUE(OnComplete->HasAnyPropertyFlags(CPF_BlueprintAssignable));
	// OnComplete is the sole reflected property; fields such as Duration and Loops are plain C++
	// members that scripts do not see.
	EXPECT_EQ(UquilvaneBpEasingAction::StaticClass()->GetOwnProperties().Num(), 1);

	struct FRow { UClass* Class; const char* Factory; const char* Name; const char* Signature; };
	const FRow Rows[] = {
		{UquilvaneBpEasingActionFloat::StaticClass(), "EaseFloat", "quilvaneBpEasingActionFloat", "EasingActionFloatOutputPin"},
		{UquilvaneBpEasingActionVector::StaticClass(), "EaseVector", "quilvaneBpEasingActionVector", "EasingActionVectorOutputPin"},
		{UquilvaneBpEasingActionVector2D::StaticClass(), "EaseVector2D", "quilvaneBpEasingActionVector2D", "EasingActionVector2DOutputPin"},
		{UquilvaneBpEasingActionQuat::StaticClass(), "EaseQuat", "quilvaneBpEasingActionQuat", "EasingActionQuatOutputPin"},
		{UquilvaneBpEasingActionRotator::StaticClass(), "EaseRotator", "quilvaneBpEasingActionRotator", "EasingActionRotatorOutputPin"},
	};
	const char* const Params[] = {"In", "Out", "EaseType", "Duration", "bPingPong", "Loops", "StartDelay", "bStartActive", "ReturnValue"};
	for (const FRow& R : Rows)
	{
		SCOPED_TRACE(R.Factory);
		// Reflected names leave out the U prefix of the C++ class.
		EXPECT_EQ(R.Class->GetName(), R.Name);
		EXPECT_EQ(R.Class->GetPathName(), FString("/Script/quilvane.") + R.Name);
		EXPECT_FALSE(R.Class->HasAnyClassFlags(CLASS_Abstract));
		const FDelegateProperty* Tick = CastField<FDelegateProperty>(R.Class->FindPropertyByName("Tick"));
		ASSERT_NE(Tick, nullptr);
		EXPECT_TRUE(Tick->HasAnyPropertyFlags(CPF_BlueprintAssignable));
		EXPECT_EQ(Tick->GetSignature()->GetName(), R.Signature);

		// The false argument leaves base classes out of the search, so each class must declare its
		// factory itself.
		const UFunction* F = R.Class->FindFunctionByName(R.Factory, false);
		ASSERT_NE(F, nullptr);
		EXPECT_TRUE(F->HasAnyFunctionFlags(FUNC_Static));
		EXPECT_TRUE(F->HasAnyFunctionFlags(FUNC_BlueprintCallable));
		EXPECT_FALSE(F->HasAnyFunctionFlags(FUNC_BlueprintPure));
		const TArray<FProperty*>& Props = F->GetOwnProperties();
		// Eight parameters and the return value, which reflection lists as a property too.
		ASSERT_EQ(Props.Num(), 9);
		for (int32 I = 0; I < 9; ++I)
		{
			EXPECT_EQ(Props[I]->GetName(), Params[I]);
			// Indexes 4 to 7, bPingPong to bStartActive, are the optional settings that the node
			// folds away.
			EXPECT_EQ(Props[I]->HasAnyPropertyFlags(CPF_AdvancedDisplay), I >= 4 && I < 8) << Params[I];
		}
	}
}

TEST(EasingActionReflection, ACallThroughReflectionMakesTheAction)
{
	const UFunction* F = UquilvaneBpEasingActionRotator::StaticClass()->FindFunctionByName("EaseRotator");
	void* Parms = F->AllocateParms();
	*F->FindPropertyByName("Out")->ContainerPtrToValuePtr<FRotator>(Parms) = FRotator(0, 90, 0);
	*F->FindPropertyByName("Duration")->ContainerPtrToValuePtr<float>(Parms) = 2.0f;
	*F->FindPropertyByName("Loops")->ContainerPtrToValuePtr<int32>(Parms) = 3;
	// The factory is static, but ProcessEvent needs an object to be called on, so the class
	// default object serves.
	GetMutableDefault<UquilvaneBpEasingActionRotator>()->ProcessEvent(const_cast<UFunction*>(F), Parms);
	// Read before DestroyParms releases the block that holds the returned pointer.
	auto* A = *F->GetReturnProperty()->ContainerPtrToValuePtr<UquilvaneBpEasingActionRotator*>(Parms);
	F->DestroyParms(Parms);
	ASSERT_NE(A, nullptr);
	EXPECT_EQ(A->Duration, 2.0f);
	EXPECT_EQ(A->Loops, 3);
	EXPECT_TRUE(A->Out.Equals(FRotator(0, 90, 0).Quaternion()));
}

TEST(EasingActionReflection, DemoEasingFuncIsAnExportedStructureWithoutMembers)
{
	const UScriptStruct* S = FDemoEasingFunc::StaticStruct();
	EXPECT_EQ(S->GetPathName(), "/Script/quilvane.DemoEasingFunc");
	// The C++ struct has fields, but none is reflected, so scripts see an opaque type.
	EXPECT_EQ(S->GetOwnProperties().Num(), 0);
	EXPECT_TRUE(S->StructFlags & STRUCT_RequiredAPI);
}
}
