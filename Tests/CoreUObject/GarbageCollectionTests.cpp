/*
 * Builds small object graphs, runs the collector and uses weak pointers to see which objects
 * survived. The first test hangs one object on each kind of strong reference under a rooted
 * object, and the other two cover slot reuse and delegate bindings. Raw local pointers do not keep
 * an object alive, so after a collection the tests look through weak pointers or saved values
 * instead.
 */
#include <gtest/gtest.h>
#include "ReflectionFixtures.h"
#include "Delegates/Delegate.h"

namespace
{
// Stands for native code that owns a reference outside reflected properties. The collector learns
// of Held through AddReferencedObjects, and because the field is passed itself, clearing it ends
// the hold.
struct FHolder : FGCObject
{
	UTestThing* Held = nullptr;
	void AddReferencedObjects(FReferenceCollector& C) override { C.AddReferencedObject(Held); }
	FString GetReferencerName() const override { return "FHolder"; }
};
}

TEST(GarbageCollection, FreesUnreachableAndKeepsReferencedThroughEveryPath)
{
	CollectGarbage(); // start from a clean heap when other tests ran in this process
	UTestThing* Root = NewObject<UTestThing>();
	Root->AddToRoot();
	UTestThing* ViaRaw = NewObject<UTestThing>();
	UTestThing* ViaPtr = NewObject<UTestThing>();
	UTestThing* ViaArray = NewObject<UTestThing>();
	UTestThing* ViaStruct = NewObject<UTestThing>();
	UTestThing* ViaStructArray = NewObject<UTestThing>();
	UTestThing* ViaNative = NewObject<UTestThing>();
	// Its outer ViaRaw survives, yet nothing refers to this object, so it is expected to be freed.
	UTestThing* Inner = NewObject<UTestThing>(ViaRaw, UTestThing::StaticClass(), "KeptByNothing");
	UTestThing* Orphan = NewObject<UTestThing>();
	Root->Other = ViaRaw;
	Root->Held = ViaPtr;
	Root->List.Add(ViaArray);
	Root->Inner.Ref = ViaStruct;
	Root->Inners.AddDefaulted();
	Root->Inners[0].Ref = ViaStructArray;
	FHolder Holder;
	Holder.Held = ViaNative;
	// An object keeps its outer alive, not the other way round.
	UTestThing* OuterKept = NewObject<UTestThing>();
	UTestThing* InnerRef = NewObject<UTestThing>(OuterKept);
	Root->Weak = Orphan;
	// Completes the chain Root, Held, ViaPtr, Other, InnerRef. OuterKept has no reference except
	// as the outer of InnerRef, and that must be enough to keep it.
	ViaPtr->Other = InnerRef;

	TWeakObjectPtr<UTestThing> WOrphan(Orphan), WInner(Inner), WOuterKept(OuterKept);
	TArray<TWeakObjectPtr<UTestThing>> Kept{ViaRaw, ViaPtr, ViaArray, ViaStruct, ViaStructArray, ViaNative, InnerRef};
	int32 Before = GTestThingsDestroyed;
	CollectGarbage();
	EXPECT_FALSE(WOrphan.IsValid());
	EXPECT_FALSE(WInner.IsValid());
	EXPECT_TRUE(WOuterKept.IsValid());
	EXPECT_FALSE(Root->Weak.IsValid()); // weak references do not keep objects
	for (auto& W : Kept) EXPECT_TRUE(W.IsValid());
	// The two are Orphan and Inner. Comparing with Before leaves out objects destroyed by earlier
	// collections.
	EXPECT_EQ(GTestThingsDestroyed - Before, 2);

	// Garbage is freed even while referenced, and the reference is cleared.
	ViaArray->MarkAsGarbage();
	EXPECT_FALSE(IsValid(ViaArray));
	CollectGarbage();
	EXPECT_FALSE(Kept[2].IsValid());
	EXPECT_EQ(Root->List[0], nullptr);

	// Holder is still in scope, so unrooting Root alone would leave ViaNative referenced.
	Holder.Held = nullptr;
	Root->RemoveFromRoot();
	CollectGarbage();
	for (auto& W : Kept) EXPECT_FALSE(W.IsValid());
}

TEST(GarbageCollection, WeakPointerToReusedSlotStaysNull)
{
	UTestThing* A = NewObject<UTestThing>();
	TWeakObjectPtr<UTestThing> W(A);
	// Saved as a number because A must not be read once the collection has freed it.
	int32 Slot = A->GetUniqueID();
	CollectGarbage();
	EXPECT_EQ(W.Get(), nullptr);
	// New objects may reuse the slot; the old weak pointer must not see them.
	TArray<UTestThing*> Fresh;
	for (int I = 0; I < 4; ++I) Fresh.Add(NewObject<UTestThing>());
	bool bReused = false;
	for (UTestThing* F : Fresh) bReused |= F->GetUniqueID() == Slot;
	EXPECT_TRUE(bReused);
	EXPECT_EQ(W.Get(), nullptr);
	// The slot is occupied again, but the pointer still counts as one whose object is gone.
	EXPECT_TRUE(W.IsStale());
	CollectGarbage();
}

TEST(GarbageCollection, ObjectBindingsOfNativeDelegatesAreWeak)
{
	UTestThing* T = NewObject<UTestThing>();
	TDelegate<void(float)> D = TDelegate<void(float)>::CreateUObject(T, &UTestThing::TakeAmount);
	int WeakCalls = 0;
	auto W = TDelegate<void()>::CreateWeakLambda(T, [&WeakCalls] { ++WeakCalls; });
	TMulticastDelegate<void(float)> M;
	M.AddUObject(T, &UTestThing::TakeAmount);
	D.Execute(1.5f);
	W.Execute();
	M.Broadcast(2.5f);
	EXPECT_FLOAT_EQ(T->LastAmount, 2.5f);
	EXPECT_EQ(WeakCalls, 1);
	// An object with a member function is expected to fit into the delegate's own storage.
	EXPECT_FALSE(D.IsHeapAllocated());

	T->MarkAsGarbage();
	CollectGarbage();
	EXPECT_FALSE(D.IsBound());
	EXPECT_FALSE(W.ExecuteIfBound());
	M.Broadcast(3.0f); // the freed object is not called
	EXPECT_FALSE(M.IsBound());
	EXPECT_EQ(WeakCalls, 1);
}
