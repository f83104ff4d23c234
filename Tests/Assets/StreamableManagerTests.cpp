/*
 * Exercises asynchronous loading through the streamable manager, above all when and how often its
 * completion callback runs. A request returns a handle, loading advances as end-of-frame
 * broadcasts arrive, and the callback reaches Probe, which records the number passed with the
 * request. Tests drive the frames themselves, either with TickUntil or by broadcasting directly
 * where the exact frame matters. After completion they usually run a few more frames so that a
 * repeated callback would show up.
 */
#include "AssetTestFixtures.h"
#include "Engine/AssetManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/App.h"
#include "Misc/CoreDelegates.h"

namespace
{
// Counts completions and remembers what the callback saw.
class UCompletionProbe : public UObject
{
	DECLARE_UCLASS(UCompletionProbe, UObject)
public:
	int32 Calls = 0;
	TArray<int32> Records;
	TArray<FString> Resolved;
	// Looked up during the callback; while a test leaves it unset, Resolved just collects "None".
	FSoftObjectPath Watched;
	void OnLoaded(int32 Record)
	{
		++Calls;
		Records.Add(Record);
		// ResolveObject searches memory and does not load, so it shows whether the object was
		// really there when the callback ran.
		UObject* O = Watched.ResolveObject();
		Resolved.Add(O ? O->GetName() : FString("None"));
	}
};
}
IMPLEMENT_UCLASS(UCompletionProbe, "/Script/AssetTests", CLASS_None, nullptr)
{
}

class FStreamableTest : public FAssetTestBase
{
protected:
	void SetUp() override
	{
		FAssetTestBase::SetUp();
		Probe = NewObject<UCompletionProbe>();
		// Some tests collect garbage while a callback is pending, and the probe has to outlive
		// that.
		Probe->AddToRoot();
		DelayVar = IConsoleManager::Get().FindConsoleVariable("s.StreamableDelegateDelayFrames");
		ASSERT_NE(DelayVar, nullptr);
		// The frame counts in these tests rest on this default, so a value left over from
		// elsewhere is reported here.
		EXPECT_EQ(DelayVar->GetInt(), 1); // the default
	}
	void TearDown() override
	{
		// The variable is shared by the whole process, and one test changes it.
		DelayVar->Set(1, ECVF_SetByCode);
		Probe->RemoveFromRoot();
		FAssetTestBase::TearDown();
	}
	// Record travels with the delegate, so a test can tell which request a callback belongs to.
	FStreamableDelegate Callback(int32 Record) { return FStreamableDelegate::CreateUObject(Probe, &UCompletionProbe::OnLoaded, Record); }
	void WriteThing(const std::string& Name, int32 Count = 1)
	{
		WriteContent("Async/" + Name + ".json", "{\"Class\": \"/Script/AssetTests.AssetTestThing\", \"Properties\": {\"Count\": " + std::to_string(Count) + "}}");
	}
	static FStreamableManager& Streamable() { return UAssetManager::GetStreamableManager(); }

	UCompletionProbe* Probe = nullptr;
	IConsoleVariable* DelayVar = nullptr;
};

TEST_F(FStreamableTest, CompletionComesOnceOneFrameAfterTheLoadNeverInsideTheCall)
{
	WriteThing("A_One", 4);
	Probe->Watched = FSoftObjectPath("/Game/Async/A_One.A_One");
	TSharedPtr<FStreamableHandle> H = Streamable().RequestAsyncLoad(Probe->Watched, Callback(7));
	ASSERT_TRUE(H.IsValid());
	EXPECT_EQ(Probe->Calls, 0);
	EXPECT_FALSE(H->HasLoadCompleted());

	// Starts at -1 so that the frame in which the load completes counts as 0 and the frame after
	// it as 1.
	int32 FramesAfterLoad = -1;
	ASSERT_TRUE(TickUntil([&] {
		if (H->HasLoadCompleted()) ++FramesAfterLoad;
		return Probe->Calls > 0;
	}));
	EXPECT_EQ(FramesAfterLoad, 1); // the frame that loaded it, then one more
	for (int32 I = 0; I < 5; ++I) FCoreDelegates::OnEndFrame().Broadcast();
	EXPECT_EQ(Probe->Calls, 1);
	EXPECT_EQ(Probe->Records, (TArray<int32>{7}));
	EXPECT_EQ(Probe->Resolved, (TArray<FString>{"A_One"}));
	ASSERT_NE(Cast<UAssetTestThing>(H->GetLoadedAsset()), nullptr);
	EXPECT_EQ(Cast<UAssetTestThing>(H->GetLoadedAsset())->Count, 4);
	EXPECT_TRUE(H->HasDeliveredCompletion());
}

TEST_F(FStreamableTest, DelayFramesFollowTheConsoleVariable)
{
	WriteThing("A_Here");
	UObject* Here = LoadObject<UObject>(nullptr, "/Game/Async/A_Here.A_Here");
	ASSERT_NE(Here, nullptr);
	// A delay of 0 still takes one frame, as the callback may not run inside the request: 0 and 1
	// both give 1, and 3 gives 3.
	for (int32 Delay : {0, 1, 3})
	{
		DelayVar->Set(Delay, ECVF_SetByCode);
		const int32 Before = Probe->Calls;
		TSharedPtr<FStreamableHandle> H = Streamable().RequestAsyncLoad(FSoftObjectPath(Here), Callback(Delay));
		EXPECT_TRUE(H->HasLoadCompleted()); // already in memory
		EXPECT_EQ(Probe->Calls, Before) << "inside the call, delay " << Delay;
		int32 Frames = 0;
		// The limit of 10 turns a callback that never comes into a failure instead of an endless
		// loop.
		while (Probe->Calls == Before && Frames < 10)
		{
			FCoreDelegates::OnEndFrame().Broadcast();
			++Frames;
		}
		EXPECT_EQ(Frames, std::max(Delay, 1)) << "delay " << Delay;
		EXPECT_EQ(Probe->Calls, Before + 1);
	}
}

TEST_F(FStreamableTest, ReleasedHandleStillCompletesAndKeepsItsObjectUntilTheCallback)
{
	WriteThing("A_Released");
	Probe->Watched = FSoftObjectPath("/Game/Async/A_Released.A_Released");
	{
		TSharedPtr<FStreamableHandle> H = Streamable().RequestAsyncLoad(Probe->Watched, Callback(1));
		// Released before any frame has run, and the local pointer goes away with the scope, so
		// from here the manager alone has to keep the request and its object alive.
		H->ReleaseHandle();
	}
	ASSERT_TRUE(TickUntil([&] {
		CollectGarbage(); // a collection between load and callback must not take the object
		return Probe->Calls > 0;
	}));
	for (int32 I = 0; I < 3; ++I) FCoreDelegates::OnEndFrame().Broadcast();
	EXPECT_EQ(Probe->Calls, 1);
	EXPECT_EQ(Probe->Resolved, (TArray<FString>{"A_Released"}));
	EXPECT_EQ(Streamable().GetNumPendingRequests(), 0);
	// Released and delivered: nothing holds it any more.
	CollectGarbage();
	// The object is gone from memory, so the hold ended with delivery.
	EXPECT_EQ(Probe->Watched.ResolveObject(), nullptr);
}

TEST_F(FStreamableTest, FailedLoadsCompleteOnceWithNoObject)
{
	WriteContent("Async/A_Broken.json", "{\"Class\": ");
	// A missing file, a descriptor cut off mid-text, a path that climbs, and an unknown mount
	// point.
	const char* Paths[] = {"/Game/Async/A_Missing.A_Missing", "/Game/Async/A_Broken.A_Broken", "/Game/../Async/A_Escape.A_Escape", "/Nowhere/A.A"};
	TArray<TSharedPtr<FStreamableHandle>> Handles;
	for (int32 I = 0; I < 4; ++I) Handles.Add(Streamable().RequestAsyncLoad(FSoftObjectPath(Paths[I]), Callback(I)));
	EXPECT_EQ(Probe->Calls, 0);
	ASSERT_TRUE(TickUntil([&] { return Probe->Calls == 4; }));
	for (int32 I = 0; I < 3; ++I) FCoreDelegates::OnEndFrame().Broadcast();
	EXPECT_EQ(Probe->Calls, 4);
	// Sorted because the four may complete in any order; what matters is one callback for each.
	TArray<int32> Sorted = Probe->Records;
	Sorted.Sort();
	EXPECT_EQ(Sorted, (TArray<int32>{0, 1, 2, 3}));
	for (const TSharedPtr<FStreamableHandle>& H : Handles)
	{
		EXPECT_TRUE(H->HasLoadCompleted());
		EXPECT_EQ(H->GetLoadedAsset(), nullptr);
	}
	// Each failure gives this warning; the three errors below add the specific cause where there
	// is one beyond a missing file.
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"did not load"}), 4);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"A_Broken.json", "line 1"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Refused path", "'..'"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Refused path", "unknown mount point /Nowhere/"}), 1);
}

TEST_F(FStreamableTest, CancelledHandlesStayQuietAndStalledOnesWaitForTheirStart)
{
	WriteThing("A_Cancelled");
	WriteThing("A_Stalled");
	TSharedPtr<FStreamableHandle> Cancelled = Streamable().RequestAsyncLoad(FSoftObjectPath("/Game/Async/A_Cancelled.A_Cancelled"), Callback(1));
	Cancelled->CancelHandle();
	// The sixth argument, true, makes the request start stalled: it is accepted but not loaded
	// until StartStalledHandle.
	TSharedPtr<FStreamableHandle> Stalled =
		Streamable().RequestAsyncLoad(FSoftObjectPath("/Game/Async/A_Stalled.A_Stalled"), Callback(2), 0, false, true, "stalled");
	// Fifty frames give both requests ample chance to call back wrongly before the checks.
	for (int32 I = 0; I < 50; ++I) FCoreDelegates::OnEndFrame().Broadcast();
	EXPECT_EQ(Probe->Calls, 0);
	EXPECT_TRUE(Stalled->IsStalled());
	EXPECT_EQ(FSoftObjectPath("/Game/Async/A_Stalled.A_Stalled").ResolveObject(), nullptr);
	Stalled->StartStalledHandle();
	ASSERT_TRUE(TickUntil([&] { return Probe->Calls > 0; }));
	for (int32 I = 0; I < 3; ++I) FCoreDelegates::OnEndFrame().Broadcast();
	// Just the stalled request reports; record 1 of the cancelled one never arrives.
	EXPECT_EQ(Probe->Records, (TArray<int32>{2}));
	EXPECT_TRUE(Cancelled->WasCanceled());
}

TEST_F(FStreamableTest, ASynchronousLoadDuringAnAsynchronousOneMakesOneObject)
{
	WriteThing("A_Both", 3);
	Probe->Watched = FSoftObjectPath("/Game/Async/A_Both.A_Both");
	TSharedPtr<FStreamableHandle> H = Streamable().RequestAsyncLoad(Probe->Watched, Callback(1));
	// Called before any frame has been broadcast, so the asynchronous request is still open when
	// this load returns its object.
	UAssetTestThing* Now = LoadObject<UAssetTestThing>(nullptr, "/Game/Async/A_Both.A_Both");
	ASSERT_NE(Now, nullptr);
	ASSERT_TRUE(TickUntil([&] { return Probe->Calls > 0; }));
	EXPECT_EQ(H->GetLoadedAsset(), Now);
	// One PostLoad and one trace entry show that the second route took over the existing object
	// instead of loading it again.
	EXPECT_EQ(Now->PostLoads, 1);
	EXPECT_EQ(CountTrace("AssetLoaded", "/Game/Async/A_Both.A_Both", true), 1);
}

TEST_F(FStreamableTest, FiveHundredSmallAssetsEachCompleteExactlyOnce)
{
	constexpr int32 N = 500;
	for (int32 I = 0; I < N; ++I) WriteThing("Many/A_" + std::to_string(I), I);
	TArray<TSharedPtr<FStreamableHandle>> Handles;
	for (int32 I = 0; I < N; ++I)
	{
		// Released at once, one path each, as the programme sequencer requests them.
		Streamable().RequestAsyncLoad(FSoftObjectPath(FString::Printf("/Game/Async/Many/A_%d.A_%d", I, I)), Callback(I))->ReleaseHandle();
	}
	EXPECT_EQ(Probe->Calls, 0);
	// Waits for at least N, so surplus callbacks do not end in a time-out but are caught by the
	// exact count below.
	ASSERT_TRUE(TickUntil([&] { return Probe->Calls >= N; }));
	for (int32 I = 0; I < 3; ++I) FCoreDelegates::OnEndFrame().Broadcast();
	EXPECT_EQ(Probe->Calls, N);
	TArray<int32> Seen = Probe->Records;
	Seen.Sort();
	for (int32 I = 0; I < N; ++I) ASSERT_EQ(Seen[I], I);
	UAssetTestThing* Last = FindObject<UAssetTestThing>(nullptr, "/Game/Async/Many/A_499.A_499");
	ASSERT_NE(Last, nullptr);
	// Each file was written with its own index as Count, so this ties the object to its
	// descriptor.
	EXPECT_EQ(Last->Count, 499);
	EXPECT_EQ(Log.Warnings(), 0);
}

// In fixed step loading follows the frames, not the wall clock: whatever the
// reader threads take, everything requested completes at the end of the first
// frame and is delivered at the end of the next, with no time limit cutting in.
TEST_F(FStreamableTest, InFixedStepLoadsCompleteInTheFrameAfterTheirRequest)
{
	constexpr int32 N = 200;
	for (int32 I = 0; I < N; ++I) WriteThing("Fixed/A_" + std::to_string(I), I);
	IConsoleVariable* LimitVar = IConsoleManager::Get().FindConsoleVariable("s.AsyncLoadingTimeLimit");
	ASSERT_NE(LimitVar, nullptr);
	const float Limit = LimitVar->GetFloat();
	// A limit this small would spread 200 loads over several frames if it applied, which makes the
	// result after one frame meaningful.
	LimitVar->Set(0.001f, ECVF_SetByCode);
	FApp::SetUseFixedTimeStep(true);
	TArray<TSharedPtr<FStreamableHandle>> Handles;
	for (int32 I = 0; I < N; ++I)
		Handles.Add(Streamable().RequestAsyncLoad(FSoftObjectPath(FString::Printf("/Game/Async/Fixed/A_%d.A_%d", I, I)), Callback(I)));
	// Broadcast by hand instead of through TickUntil, since the test depends on exactly two
	// frames: one to load and one to deliver.
	FCoreDelegates::OnEndFrame().Broadcast();
	int32 Completed = 0;
	// Adds 1 for a handle that has completed and holds an object, so a failed load would leave the
	// total below N.
	for (const TSharedPtr<FStreamableHandle>& H : Handles) Completed += H->HasLoadCompleted() && H->GetLoadedAsset() != nullptr;
	EXPECT_EQ(Completed, N);
	EXPECT_EQ(Probe->Calls, 0);
	FCoreDelegates::OnEndFrame().Broadcast();
	EXPECT_EQ(Probe->Calls, N);
	// Time step mode and time limit are global, so both are put back for the tests that follow.
	FApp::SetUseFixedTimeStep(false);
	LimitVar->Set(Limit, ECVF_SetByCode);
}
