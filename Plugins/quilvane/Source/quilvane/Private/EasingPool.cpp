#include "EasingPool.h"
#include "EaseCurves.h"
#include <cstdlib>
#include <new>

DEFINE_LOG_CATEGORY_STATIC(LogEasingPool, Log, All);

namespace
{
// Entries live densely in Storage[0, Count). A handle's Id is a slot identity
// that stays with its entry while entries move; Serial tells a removed
// entry's handle from the handle of a later entry that reuses the Id.
struct FPoolState
{
	alignas(FDemoEasingFunc) unsigned char Storage[FEasingPool::Capacity * sizeof(FDemoEasingFunc)];
	int32 Count = 0;
	int32 IdOfIndex[FEasingPool::Capacity];
	int32 IndexOfId[FEasingPool::Capacity];
	uint32 SerialOfId[FEasingPool::Capacity];
	int32 FreeIds[FEasingPool::Capacity];
	int32 NumFreeIds = 0;
	int32 NumIdsUsed = 0;        // ids below this have been handed out at least once
	bool bWarnedFull = false;    // one warning each time the pool fills up
	bool bStepping = false;
	FDemoEasingFunc* RunningEntry = nullptr;   // whose value callback is being called
};

constinit FPoolState GPool{};

FDemoEasingFunc* EntryAt(int32 Index)
{
	return std::launder(reinterpret_cast<FDemoEasingFunc*>(GPool.Storage)) + Index;
}

const bool GCleanUpRegistered = (std::atexit(&FEasingPool::Empty), true);

// Seconds into the pass as a fraction of it. A pass without length has only
// its end: 1 running forward, 0 running back.
float PassFraction(const FDemoEasingFunc& E)
{
	if (E.Duration > 0.0f) return E.Elapsed / E.Duration;
	return E.bReverse ? 0.0f : 1.0f;
}
}

FEasingPool::FHandle FEasingPool::Append(FDemoEasingFunc&& Entry)
{
	if (GPool.Count == Capacity)
	{
		if (!GPool.bWarnedFull)
			UE_LOG(LogEasingPool, Warning, "The easing pool is full (%d entries); new easing entries are refused", Capacity);
		GPool.bWarnedFull = true;
		return FHandle();
	}
	const int32 Id = GPool.NumFreeIds > 0 ? GPool.FreeIds[--GPool.NumFreeIds] : GPool.NumIdsUsed++;
	const int32 Index = GPool.Count++;
	new (EntryAt(Index)) FDemoEasingFunc(std::move(Entry));
	GPool.IdOfIndex[Index] = Id;
	GPool.IndexOfId[Id] = Index;
	if (GPool.SerialOfId[Id] == 0) GPool.SerialOfId[Id] = 1;
	return FHandle{Id, GPool.SerialOfId[Id]};
}

FDemoEasingFunc* FEasingPool::Find(const FHandle& Handle)
{
	if (Handle.Id < 0 || Handle.Id >= GPool.NumIdsUsed || GPool.SerialOfId[Handle.Id] != Handle.Serial) return nullptr;
	return EntryAt(GPool.IndexOfId[Handle.Id]);
}

int32 FEasingPool::Num()
{
	return GPool.Count;
}

FDemoEasingFunc& FEasingPool::GetEntry(int32 Index)
{
	check(Index >= 0 && Index < GPool.Count);
	return *EntryAt(Index);
}

void FEasingPool::RemoveAt(int32 Index)
{
	check(Index >= 0 && Index < GPool.Count);
	const int32 Id = GPool.IdOfIndex[Index];
	// A serial of 0 is never handed out, so skip it when the counter wraps.
	if (++GPool.SerialOfId[Id] == 0) GPool.SerialOfId[Id] = 1;
	GPool.FreeIds[GPool.NumFreeIds++] = Id;

	const int32 Last = --GPool.Count;
	if (Index != Last)
	{
		*EntryAt(Index) = std::move(*EntryAt(Last));
		const int32 MovedId = GPool.IdOfIndex[Last];
		GPool.IdOfIndex[Index] = MovedId;
		GPool.IndexOfId[MovedId] = Index;
	}
	EntryAt(Last)->~FDemoEasingFunc();
	GPool.bWarnedFull = false;
}

void FEasingPool::Empty()
{
	while (GPool.Count > 0) RemoveAt(GPool.Count - 1);
}

void DeactivateEntry(FDemoEasingFunc& Entry)
{
	Entry.bFinished = true;
	Entry.bActive = false;
	// A value callback that is running right now is released by the step when it returns.
	if (&Entry != GPool.RunningEntry) Entry.ValueCallback.Unbind();
	Entry.CompletionCallback.Unbind();
}

void TickEasingPool(float DeltaSeconds)
{
	if (GPool.bStepping)
	{
		// A nested step would move entries under the running one.
		UE_LOG(LogEasingPool, Warning, "TickEasingPool called from inside an easing callback; ignored");
		return;
	}
	GPool.bStepping = true;

	// Downward from the index fixed here: entries moved into a visited slot
	// come from above (already visited) or were appended during this step.
	for (int32 I = GPool.Count - 1; I >= 0; --I)
	{
		// Appending never moves entries and only this loop removes them, so E
		// stays this entry while its callbacks run content code.
		FDemoEasingFunc& E = *EntryAt(I);
		if (!E.bActive || E.bFinished)
		{
			if (E.bFinished) FEasingPool::RemoveAt(I);
			continue;
		}
		if (E.DelayRemaining > 0.0f)
		{
			E.DelayRemaining -= DeltaSeconds;
			if (E.DelayRemaining > 0.0f) continue;
		}

		const float Step = DeltaSeconds * E.PlayRate;
		E.Elapsed = E.bReverse ? E.Elapsed - Step : E.Elapsed + Step;
		E.Elapsed = FMath::Max(FMath::Min(E.Duration, E.Elapsed), 0.0f);

		if (E.ValueCallback.IsBound())
		{
			// The callee may deactivate this entry (its action activated again
			// or destroyed); the running callable is released once it returns.
			GPool.RunningEntry = &E;
			E.ValueCallback.Execute(EaseAlpha(PassFraction(E), E.EaseType));
			GPool.RunningEntry = nullptr;
			if (E.bFinished) E.ValueCallback.Unbind();
		}

		// A pass without length ends in every step; clamping put Elapsed at 0.
		const float PassLength = FMath::Max(E.Duration, 0.0f);
		const bool bPassEnded = E.Elapsed >= PassLength || (E.bReverse && E.Elapsed <= 0.0f);
		if (!bPassEnded) continue;

		++E.LoopCount;
		if (E.LoopCount > E.Loops && E.Loops != -1)
		{
			TDelegate<void()> Completion = std::move(E.CompletionCallback);
			Completion.ExecuteIfBound();
			DeactivateEntry(E);
			FEasingPool::RemoveAt(I);
		}
		else if (E.bPingPong && (PassLength > 0.0f ? E.Elapsed == PassLength : !E.bReverse))
		{
			E.bReverse = true;
		}
		else
		{
			E.bReverse = false;
			E.Elapsed = 0.0f;
		}
	}

	GPool.bStepping = false;
}
