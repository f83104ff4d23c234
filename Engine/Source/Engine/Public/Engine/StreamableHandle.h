#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtrTemplates.h"

DECLARE_DELEGATE(FStreamableDelegate)
using TAsyncLoadPriority = int32;

struct FStreamableManager;

// One asynchronous load request. The manager keeps it alive until its
// completion has been delivered, so releasing a handle at once is fine; while
// the handle is active (not released, not cancelled) its loaded objects stay
// referenced.
struct FStreamableHandle : public TSharedFromThis<FStreamableHandle>
{
	FStreamableHandle() = default;
	FStreamableHandle(const FStreamableHandle&) = delete;
	FStreamableHandle& operator=(const FStreamableHandle&) = delete;

	// Every requested path has loaded or failed.
	bool HasLoadCompleted() const { return bLoadCompleted; }
	bool WasCanceled() const { return bCanceled; }
	bool IsLoadingInProgress() const { return !bLoadCompleted && !bCanceled && !bStalled; }
	bool IsActive() const { return !bCanceled && !bReleased; }
	bool IsStalled() const { return bStalled; }
	// The completion delegate has run (or there was none to run).
	bool HasDeliveredCompletion() const { return bDelivered; }
	const FString& GetDebugName() const { return DebugName; }
	TAsyncLoadPriority GetPriority() const { return Priority; }
	const TArray<FSoftObjectPath>& GetRequestedAssets() const { return Requested; }

	// The first loaded object, or null (failed, not yet loaded, or a class).
	UObject* GetLoadedAsset() const;
	void GetLoadedAssets(TArray<UObject*>& LoadedAssets) const;
	void GetLoadedCount(int32& LoadedCount, int32& RequestedCount) const;
	float GetProgress() const;

	// Replaces the completion delegate; false once it has been delivered.
	bool BindCompleteDelegate(FStreamableDelegate NewDelegate);
	// Drops the references to the loaded objects; a pending load still completes
	// and its delegate still runs.
	void ReleaseHandle();
	// Stops the request: its delegate never runs.
	void CancelHandle();
	void StartStalledHandle();
	FStreamableManager* GetOwningManager() const { return Manager; }

private:
	friend struct FStreamableManager;

	FStreamableManager* Manager = nullptr;
	TArray<FSoftObjectPath> Requested;
	TArray<FWeakObjectPtr> Loaded; // one per requested path
	FStreamableDelegate CompleteDelegate;
	TAsyncLoadPriority Priority = 0;
	FString DebugName;
	int32 PendingPackages = 0;
	uint64 RequestFrame = 0;
	uint64 CompletionFrame = 0;
	bool bManaged = false;
	bool bStalled = false;
	bool bLoadCompleted = false;
	bool bDelivered = false;
	bool bCanceled = false;
	bool bReleased = false;
};
