#pragma once
// The process-wide pool of easing entries, shared by every world. Fixed
// static storage: adding, removing and stepping entries never allocate.
#include "CoreMinimal.h"
#include "QuilVaneStatics.h"

class QUILVANE_API FEasingPool
{
public:
	static constexpr int32 Capacity = 200;

	// Names one entry for as long as it is in the pool, however the pool moves
	// entries; it names none once the entry has been removed.
	struct FHandle
	{
		int32 Id = INDEX_NONE;
		uint32 Serial = 0;
		bool IsSet() const { return Id != INDEX_NONE; }
		void Reset() { *this = FHandle(); }
		friend bool operator==(const FHandle& A, const FHandle& B) { return A.Id == B.Id && A.Serial == B.Serial; }
	};

	// Appends an entry at the end. A full pool refuses it (logged) and returns an unset handle.
	static FHandle Append(FDemoEasingFunc&& Entry);
	// The entry a handle names, or null once it has been removed.
	static FDemoEasingFunc* Find(const FHandle& Handle);

	static int32 Num();
	static FDemoEasingFunc& GetEntry(int32 Index);
	// Releases the entry's callbacks and moves the last entry into its slot.
	static void RemoveAt(int32 Index);
	// Destroys every entry; runs at process exit.
	static void Empty();
};

// Sets the entry finished and empties its callbacks; the next step removes it.
// A value callback that is running when this is called is emptied as soon as it returns.
QUILVANE_API void DeactivateEntry(FDemoEasingFunc& Entry);
// Advances every entry by one frame of DeltaSeconds.
QUILVANE_API void TickEasingPool(float DeltaSeconds);
