/*
 * Checks single and multicast delegates: how a binding is copied, moved and stored, what it can be
 * bound to, and what a broadcast does when its own handlers change the list. The handlers record
 * calls in locals, in a shared counter object or in a file-wide sum, which the tests then compare.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

namespace
{
int GStaticCalls = 0;
void StaticTarget(int V) { GStaticCalls += V; }

struct FCounter : TSharedFromThis<FCounter>
{
	int Hits = 0;
	void Hit(int V) { Hits += V; }
};
}

TEST(TDelegate, CopyKeepsItsOwnBindingAndMoveLeavesSourceUnbound)
{
	int Calls = 0;
	TDelegate<void()> A;
	A.BindLambda([&Calls] { ++Calls; });
	TDelegate<void()> B(A);
	A.Unbind();
	EXPECT_FALSE(A.IsBound());
	ASSERT_TRUE(B.IsBound());
	B.Execute();
	EXPECT_EQ(Calls, 1);

	TDelegate<void()> C(std::move(B));
	EXPECT_FALSE(B.IsBound());
	EXPECT_TRUE(C.IsBound());
	TDelegate<void()> D;
	D = std::move(C);
	EXPECT_FALSE(C.IsBound());
	D.Execute();
	EXPECT_EQ(Calls, 2);

	// Rebinding the copy does not touch the original, and the other way round.
	TDelegate<void()> E(D);
	E.BindLambda([&Calls] { Calls += 10; });
	D.Execute();
	EXPECT_EQ(Calls, 3);
	E.Execute();
	EXPECT_EQ(Calls, 13);
}

TEST(TDelegate, SmallCallablesAreStoredInline)
{
	int X = 0;
	auto D = TDelegate<void()>::CreateLambda([&X] { ++X; });
	EXPECT_FALSE(D.IsHeapAllocated());
	char Big[200] = {};
	// 200 captured bytes do not fit the inline storage that held one reference above.
	auto H = TDelegate<int()>::CreateLambda([Big] { return (int)sizeof(Big); });
	EXPECT_TRUE(H.IsHeapAllocated());
	EXPECT_EQ(H.Execute(), 200);
	auto H2 = H; // heap copy is independent
	H.Unbind();
	EXPECT_EQ(H2.Execute(), 200);
}

TEST(TDelegate, StaticPayloadAndSharedPointerBindings)
{
	GStaticCalls = 0;
	auto S = TDelegate<void(int)>::CreateStatic(&StaticTarget);
	EXPECT_TRUE(S.ExecuteIfBound(4));
	EXPECT_EQ(GStaticCalls, 4);

	// The 3 is stored with the binding and joins the 5 from the call.
	auto P = TDelegate<int(int)>::CreateLambda([](int A, int B) { return A * B; }, 3);
	EXPECT_EQ(P.Execute(5), 15);

	TSharedPtr<FCounter> Counter = MakeShared<FCounter>();
	auto SP = TDelegate<void(int)>::CreateSP(Counter.ToSharedRef(), &FCounter::Hit);
	SP.Execute(2);
	EXPECT_EQ(Counter->Hits, 2);
	// The binding does not keep the counter alive: once the last owner lets go, it counts as
	// unbound and nothing is called.
	Counter.Reset();
	EXPECT_FALSE(SP.IsBound());
	EXPECT_FALSE(SP.ExecuteIfBound(1));
}

TEST(TMulticastDelegate, HandlesOrderAndChangesDuringBroadcast)
{
	TMulticastDelegate<void(int)> M;
	TArray<int> Seen;
	FDelegateHandle Second;
	// Seen gets V * 10 plus the handler's number. The first broadcast gives 11, since Second is
	// removed before its 12; the second gives 23 from the handler added meanwhile, First being
	// removed in between.
	FDelegateHandle First = M.AddLambda([&](int V) {
		Seen.Add(V * 10 + 1);
		M.Remove(Second);                                // removed before it runs
		M.AddLambda([&](int W) { Seen.Add(W * 10 + 3); }); // runs from the next broadcast
	});
	Second = M.AddLambda([&](int V) { Seen.Add(V * 10 + 2); });
	M.Broadcast(1);
	EXPECT_EQ(Seen, (TArray<int>{11}));
	EXPECT_TRUE(M.Remove(First));
	EXPECT_FALSE(M.Remove(First));
	Seen.Reset();
	M.Broadcast(2);
	EXPECT_EQ(Seen, (TArray<int>{23}));
}
