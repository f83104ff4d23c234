#pragma once
#include "Engine/StreamableHandle.h"
#include "UObject/GCObject.h"
#include "UObject/SoftObjectPtr.h"
#include <memory>

class FAsyncDescriptorReader;

// Asynchronous loading of assets by path. Descriptor files are read and parsed
// on worker threads; the objects are made on the game thread in Tick, which
// runs at the end of every frame (FCoreDelegates::OnEndFrame). A completion
// delegate runs on the game thread exactly once, never inside the request
// call, "s.StreamableDelegateDelayFrames" frames after the load completed (or
// failed, or found everything in memory).
struct FStreamableManager : public FGCObject
{
	FStreamableManager();
	~FStreamableManager() override;
	FStreamableManager(const FStreamableManager&) = delete;
	FStreamableManager& operator=(const FStreamableManager&) = delete;

	TSharedPtr<FStreamableHandle> RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream, FStreamableDelegate DelegateToCall = FStreamableDelegate(),
	                                               TAsyncLoadPriority Priority = 0, bool bManageActiveHandle = false, bool bStartStalled = false,
	                                               FString DebugName = TEXT("RequestAsyncLoad ArrayDelegate"));
	TSharedPtr<FStreamableHandle> RequestAsyncLoad(const FSoftObjectPath& TargetToStream, FStreamableDelegate DelegateToCall = FStreamableDelegate(),
	                                               TAsyncLoadPriority Priority = 0, bool bManageActiveHandle = false, bool bStartStalled = false,
	                                               FString DebugName = TEXT("RequestAsyncLoad SingleDelegate"));

	// Loads now, on the calling (game) thread.
	UObject* LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle = false, TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr);
	template <typename T>
	T* LoadSynchronous(const TSoftObjectPtr<T>& Target, bool bManageActiveHandle = false)
	{
		return Cast<T>(LoadSynchronous(Target.ToSoftObjectPath(), bManageActiveHandle));
	}

	// Releases the managed handles that requested Target.
	void Unload(const FSoftObjectPath& Target);
	bool IsAsyncLoadComplete(const FSoftObjectPath& Target) const;
	void GetActiveHandles(const FSoftObjectPath& Target, TArray<TSharedRef<FStreamableHandle>>& HandleList, bool bOnlyManagedHandles = false) const;
	// Requests whose completion has not been delivered yet (stalled ones included).
	int32 GetNumPendingRequests() const { return Pending.Num(); }

	// One frame's work: finish parsed packages (within "s.AsyncLoadingTimeLimit"
	// ms; in fixed step every package requested so far, read to the end and
	// without the limit), complete handles and deliver the completions that are due.
	void Tick();

	void AddReferencedObjects(FReferenceCollector& Collector) override;
	FString GetReferencerName() const override { return "FStreamableManager"; }

private:
	friend struct FStreamableHandle;
	struct FPackageRequest
	{
		TArray<TSharedPtr<FStreamableHandle>> Waiting;
	};

	void StartHandle(const TSharedPtr<FStreamableHandle>& Handle);
	void FinishPackage(const struct FAssetDescriptor& Descriptor);
	void ResolveLoaded(FStreamableHandle& Handle, const FString& OnlyPackage);
	void CompleteHandle(FStreamableHandle& Handle);
	void Deliver(const TSharedPtr<FStreamableHandle>& Handle);
	void Forget(FStreamableHandle* Handle);

	std::unique_ptr<FAsyncDescriptorReader> Reader;
	TMap<FName, FPackageRequest> Packages;           // being read or waiting to be finished
	TArray<TSharedPtr<FStreamableHandle>> Pending;   // not yet delivered
	TArray<TSharedPtr<FStreamableHandle>> Managed;   // delivered, kept by the manager
	TArray<TWeakPtr<FStreamableHandle>> AllHandles;  // for the collector
	FDelegateHandle EndFrameHandle;
	uint64 FrameCounter = 0;
};
