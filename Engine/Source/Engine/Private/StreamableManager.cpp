/*
 * Loads assets asynchronously and keeps them alive through handles. A request becomes a handle
 * that waits for its packages; the reader fetches the package files, and Tick, at the end of each
 * frame, makes the objects and later calls the delegates. Handles that wait for the same package
 * share one read. Pending owns handles until delivery, Managed owns those the manager keeps
 * afterwards, and AllHandles watches them weakly for the garbage collector and for queries.
 */
#include "Engine/StreamableManager.h"
#include "AsyncDescriptorReader.h"
#include "Engine/AssetLoader.h"
#include "HAL/IConsoleManager.h"
#include "Misc/App.h"
#include "Misc/CoreDelegates.h"
#include "Misc/PackageName.h"
#include "UObject/UObjectGlobals.h"
#include <chrono>

DEFINE_LOG_CATEGORY_STATIC(LogStreamableManager, Log, All);

static TAutoConsoleVariable<int32> CVarStreamableDelegateDelayFrames(
	TEXT("s.StreamableDelegateDelayFrames"), 1,
	TEXT("Frames between the completion of an asynchronous load and the call of its delegate."));
static TAutoConsoleVariable<float> CVarAsyncLoadingTimeLimit(
	TEXT("s.AsyncLoadingTimeLimit"), 5.0f,
	TEXT("Milliseconds per frame spent making the objects of loaded packages on the game thread (0: no limit)."));

namespace
{
// A native or generated class may be known to the type registry without the path resolving to an
// object, and then counts as loaded.
bool IsLoadedOrClass(const FSoftObjectPath& Path)
{
	if (Path.ResolveObject()) return true;
	return FTypeRegistry::Get().FindClass(Path.GetAssetPathString()) != nullptr;
}
}

// ---------------------------------------------------------------------------
// Handle

UObject* FStreamableHandle::GetLoadedAsset() const
{
	for (const FWeakObjectPtr& W : Loaded)
		if (UObject* O = W.Get()) return O;
	return nullptr;
}

void FStreamableHandle::GetLoadedAssets(TArray<UObject*>& Out) const
{
	for (const FWeakObjectPtr& W : Loaded)
		if (UObject* O = W.Get()) Out.Add(O);
}

// Counts objects that are alive now, so the number can drop again after a load. Requested classes
// known just to the type registry leave their slot empty.
void FStreamableHandle::GetLoadedCount(int32& LoadedCount, int32& RequestedCount) const
{
	RequestedCount = Requested.Num();
	LoadedCount = 0;
	for (const FWeakObjectPtr& W : Loaded) LoadedCount += W.Get() != nullptr;
}

float FStreamableHandle::GetProgress() const
{
	// A completed load reports 1 even if some assets failed.
	if (bLoadCompleted) return 1.0f;
	int32 LoadedCount, RequestedCount;
	GetLoadedCount(LoadedCount, RequestedCount);
	return RequestedCount ? (float)LoadedCount / (float)RequestedCount : 0.0f;
}

// Replaces a delegate bound earlier. After delivery or cancellation it would not be called, so the
// binding is refused.
bool FStreamableHandle::BindCompleteDelegate(FStreamableDelegate NewDelegate)
{
	if (bDelivered || bCanceled) return false;
	CompleteDelegate = std::move(NewDelegate);
	return true;
}

// Before delivery this just sets a flag: the load goes on, the delegate still runs, and Deliver
// then leaves the handle out of Managed.
void FStreamableHandle::ReleaseHandle()
{
	if (bReleased || bCanceled) return;
	bReleased = true;
	if (bDelivered && Manager) Manager->Forget(this);
}

void FStreamableHandle::CancelHandle()
{
	if (bCanceled) return;
	bCanceled = true;
	bStalled = false;
	CompleteDelegate.Unbind();
	// Has to stay the last step, since the manager's lists may hold the last reference to this
	// handle.
	if (Manager) Manager->Forget(this);
}

void FStreamableHandle::StartStalledHandle()
{
	if (!bStalled || bCanceled || !Manager) return;
	bStalled = false;
	Manager->StartHandle(AsShared());
}

// ---------------------------------------------------------------------------
// Manager

FStreamableManager::FStreamableManager() : Reader(std::make_unique<FAsyncDescriptorReader>())
{
	EndFrameHandle = FCoreDelegates::OnEndFrame().AddRaw(this, &FStreamableManager::Tick);
}

FStreamableManager::~FStreamableManager()
{
	FCoreDelegates::OnEndFrame().Remove(EndFrameHandle);
	// Handles can outlive the manager; clearing the pointer keeps a later release or cancel from
	// reaching a destroyed object.
	for (const TWeakPtr<FStreamableHandle>& W : AllHandles)
		if (TSharedPtr<FStreamableHandle> H = W.Pin()) H->Manager = nullptr;
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(const FSoftObjectPath& TargetToStream, FStreamableDelegate DelegateToCall,
                                                                   TAsyncLoadPriority Priority, bool bManageActiveHandle, bool bStartStalled,
                                                                   FString DebugName)
{
	return RequestAsyncLoad(TArray<FSoftObjectPath>{TargetToStream}, std::move(DelegateToCall), Priority, bManageActiveHandle, bStartStalled,
	                        std::move(DebugName));
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream, FStreamableDelegate DelegateToCall,
                                                                   TAsyncLoadPriority Priority, bool bManageActiveHandle, bool bStartStalled,
                                                                   FString DebugName)
{
	TSharedPtr<FStreamableHandle> H = MakeShared<FStreamableHandle>();
	H->Manager = this;
	H->Requested = std::move(TargetsToStream);
	H->Loaded.SetNum(H->Requested.Num());
	H->CompleteDelegate = std::move(DelegateToCall);
	H->Priority = Priority;
	H->DebugName = std::move(DebugName);
	H->bManaged = bManageActiveHandle;
	H->RequestFrame = FrameCounter;
	AllHandles.Add(H);
	// Stalled handles are held here too, until they are started and delivered, or cancelled.
	Pending.Add(H);
	if (bStartStalled) H->bStalled = true;
	else StartHandle(H);
	return H;
}

void FStreamableManager::StartHandle(const TSharedPtr<FStreamableHandle>& H)
{
	// Set again because a stalled handle may start many frames after it was requested.
	H->RequestFrame = FrameCounter;
	for (const FSoftObjectPath& Path : H->Requested)
	{
		if (Path.IsNull() || IsLoadedOrClass(Path)) continue;
		const FString Package = FPackageName::ObjectPathToPackageName(Path.GetAssetPathString());
		const FName PackageName(Package);
		if (FPackageRequest* Req = Packages.Find(PackageName))
		{
			// Several assets of one package count as one wait: without the Contains test,
			// PendingPackages would be raised twice but lowered once, and the handle would not
			// complete.
			if (!Req->Waiting.Contains(H)) { Req->Waiting.Add(H); ++H->PendingPackages; }
			continue;
		}
		FString File;
		if (!FAssetLoader::ResolvePackageFile(Package, File)) continue; // refused: logged, completes as a failure
		Packages.Add(PackageName).Waiting.Add(H);
		++H->PendingPackages;
		// The first request sets the read priority; handles that join later do not change it.
		Reader->Enqueue(Package, File, H->Priority);
	}
	ResolveLoaded(*H, FString());
	// Everything was already loaded or refused. The delegate still waits for Tick, so it does not
	// run inside the request call.
	if (H->PendingPackages == 0) CompleteHandle(*H);
}

// Fills the slots without a live object. An empty OnlyPackage means all of them; otherwise the
// paths of other packages are skipped to save lookups.
void FStreamableManager::ResolveLoaded(FStreamableHandle& H, const FString& OnlyPackage)
{
	for (int32 I = 0; I < H.Requested.Num(); ++I)
	{
		const FSoftObjectPath& P = H.Requested[I];
		if (P.IsNull() || H.Loaded[I].Get()) continue;
		if (!OnlyPackage.IsEmpty() && !FPackageName::ObjectPathToPackageName(P.GetAssetPathString()).Equals(OnlyPackage, ESearchCase::IgnoreCase)) continue;
		H.Loaded[I] = P.ResolveObject();
	}
}

void FStreamableManager::FinishPackage(const FAssetDescriptor& D)
{
	const FName PackageName(D.PackageName);
	FPackageRequest* Req = Packages.Find(PackageName);
	if (!Req) return;
	// The waiting list is taken and the entry removed before any objects are made, so a request
	// for this package made meanwhile starts its own read instead of joining a list that has
	// already been handled.
	TArray<TSharedPtr<FStreamableHandle>> Waiting = std::move(Req->Waiting);
	Packages.Remove(PackageName);

	// A synchronous load may have made the asset while its file was being read.
	const FString Main = D.PackageName + "." + FPackageName::GetShortName(D.PackageName);
	// For /Game/A this looks for the object /Game/A.A and the class /Game/A.A_C.
	const bool bAlreadyThere = StaticFindObject(nullptr, nullptr, *Main) || FTypeRegistry::Get().FindClass(Main + "_C");
	if (!bAlreadyThere && !FAssetLoader::IsPackageBeingLoaded(PackageName)) FAssetLoader::FinishDescriptor(D);

	for (const TSharedPtr<FStreamableHandle>& H : Waiting)
	{
		if (H->bCanceled) continue;
		ResolveLoaded(*H, D.PackageName);
		// A handle that needs three packages completes on the third call, whichever order they
		// arrive in.
		if (--H->PendingPackages == 0) CompleteHandle(*H);
	}
}

// Completion means that nothing is left to wait for, not that all went well: missing assets are
// logged, and the delegate runs all the same.
void FStreamableManager::CompleteHandle(FStreamableHandle& H)
{
	if (H.bLoadCompleted) return;
	H.bLoadCompleted = true;
	H.CompletionFrame = FrameCounter;
	ResolveLoaded(H, FString());
	for (int32 I = 0; I < H.Requested.Num(); ++I)
		if (!H.Requested[I].IsNull() && !H.Loaded[I].Get() && !IsLoadedOrClass(H.Requested[I]))
			UE_LOG(LogStreamableManager, Warning, "%s: %s did not load", *H.DebugName, *H.Requested[I].ToString());
}

void FStreamableManager::Deliver(const TSharedPtr<FStreamableHandle>& H)
{
	// The flags and lists are settled before the callback runs, so a callback that releases its
	// handle takes it out of Managed right away.
	H->bDelivered = true;
	Pending.Remove(H);
	if (H->bManaged && !H->bReleased) Managed.Add(H);
	// Moved out first, so that cancelling the handle inside the callback does not destroy the
	// delegate while it runs.
	FStreamableDelegate Callback = std::move(H->CompleteDelegate);
	H->CompleteDelegate.Unbind();
	Callback.ExecuteIfBound();
}

void FStreamableManager::Forget(FStreamableHandle* H)
{
	Pending.RemoveAll([H](const TSharedPtr<FStreamableHandle>& P) { return P.Get() == H; });
	Managed.RemoveAll([H](const TSharedPtr<FStreamableHandle>& P) { return P.Get() == H; });
}

void FStreamableManager::Tick()
{
	++FrameCounter;
	// In fixed step a frame stands for its step, not for the wall clock: every
	// read requested before this frame's end is finished here, whatever the
	// disk and the threads took, so that a run loads in the same frames each time.
	const bool bFixedStep = FApp::UseFixedTimeStep();
	if (bFixedStep) Reader->WaitUntilIdle();
	const float LimitMs = bFixedStep ? 0.0f : CVarAsyncLoadingTimeLimit.GetValueOnGameThread();
	const auto Start = std::chrono::steady_clock::now();
	FAssetDescriptor D;
	while (Reader->PopResult(D))
	{
		FinishPackage(D);
		const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
		// Tested after a package is finished, so at least one gets through per frame. With a limit
		// of 5 ms and packages of 3 ms, the loop stops after the second, at 6 ms.
		if (LimitMs > 0.0f && Ms >= LimitMs) break;
	}

	const uint64 Delay = (uint64)std::max(0, CVarStreamableDelegateDelayFrames.GetValueOnGameThread());
	// Requests made by the delegates below wait for a later frame.
	const TArray<TSharedPtr<FStreamableHandle>> Due = Pending;
	// With a delay of 1, a request made at count 10 and read by the next Tick completes at 11 and
	// is delivered at 12. If the asset was already loaded it completes at 10 and is delivered at
	// 11. Even with a delay of 0 the count must have passed RequestFrame. The copy also keeps each
	// handle alive while Deliver removes it from Pending.
	for (const TSharedPtr<FStreamableHandle>& H : Due)
		if (H->bLoadCompleted && !H->bDelivered && !H->bCanceled && FrameCounter > H->RequestFrame && FrameCounter >= H->CompletionFrame + Delay)
			Deliver(H);

	AllHandles.RemoveAll([](const TWeakPtr<FStreamableHandle>& W) { return !W.IsValid(); });
}

UObject* FStreamableManager::LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle, TSharedPtr<FStreamableHandle>* RequestHandlePointer)
{
	UObject* O = Target.TryLoad();
	if (bManageActiveHandle || RequestHandlePointer)
	{
		// The handle starts out completed and delivered, so it skips Pending and has no delegate
		// to call. It is made even if the load failed, with an empty slot.
		TSharedPtr<FStreamableHandle> H = MakeShared<FStreamableHandle>();
		H->Manager = this;
		H->Requested.Add(Target);
		H->Loaded.Add(FWeakObjectPtr(O));
		H->DebugName = "LoadSynchronous " + Target.ToString();
		H->bManaged = bManageActiveHandle;
		H->bLoadCompleted = H->bDelivered = true;
		AllHandles.Add(H);
		if (bManageActiveHandle) Managed.Add(H);
		if (RequestHandlePointer) *RequestHandlePointer = H;
	}
	return O;
}

void FStreamableManager::Unload(const FSoftObjectPath& Target)
{
	// Works on a copy, because ReleaseHandle removes entries from Managed. Handles held by callers
	// alone are not touched and go on keeping the asset.
	TArray<TSharedPtr<FStreamableHandle>> Copy = Managed;
	for (const TSharedPtr<FStreamableHandle>& H : Copy)
		if (H->Requested.Contains(Target)) H->ReleaseHandle();
}

// Also true for a target that was not requested at all. A stalled request counts as not complete.
bool FStreamableManager::IsAsyncLoadComplete(const FSoftObjectPath& Target) const
{
	for (const TSharedPtr<FStreamableHandle>& H : Pending)
		if (!H->bLoadCompleted && H->Requested.Contains(Target)) return false;
	return true;
}

// Adds to HandleList without clearing it first.
void FStreamableManager::GetActiveHandles(const FSoftObjectPath& Target, TArray<TSharedRef<FStreamableHandle>>& HandleList, bool bOnlyManagedHandles) const
{
	for (const TWeakPtr<FStreamableHandle>& W : AllHandles)
		if (TSharedPtr<FStreamableHandle> H = W.Pin())
			if (H->IsActive() && H->Requested.Contains(Target) && (!bOnlyManagedHandles || H->bManaged)) HandleList.Add(H.ToSharedRef());
}

// The slots are weak, so this report to the garbage collector is what keeps loaded objects alive.
// It covers unmanaged handles too, for as long as someone holds them.
void FStreamableManager::AddReferencedObjects(FReferenceCollector& Collector)
{
	for (const TWeakPtr<FStreamableHandle>& W : AllHandles)
	{
		TSharedPtr<FStreamableHandle> H = W.Pin();
		// Until its delegate has run, a request keeps its objects even when released.
		if (!H || H->bCanceled || (H->bReleased && H->bDelivered)) continue;
		for (FWeakObjectPtr& L : H->Loaded)
		{
			UObject* O = L.Get(true);
			if (!O) continue;
			Collector.HandleObjectReference(O);
			// The collector may set the reference to null, and the slot must then forget the
			// object as well.
			if (!O) L.Reset();
		}
	}
}
