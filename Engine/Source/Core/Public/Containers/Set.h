/*
 * Wraps std::unordered_set with TEngineHash, so duplicates are dropped and iteration order is
 * unspecified.
 */
#pragma once
#include "Containers/Array.h"
#include "Templates/TypeHash.h"
#include <unordered_set>

template <typename T>
class TSet : public std::unordered_set<T, TEngineHash<T>>
{
	using Super = std::unordered_set<T, TEngineHash<T>>;

public:
	using Super::Super;
	int32 Num() const { return (int32)Super::size(); }
	bool IsEmpty() const { return Super::empty(); }
	void Add(const T& V, bool* bAlreadyInSet = nullptr)
	{
		bool bInserted = Super::insert(V).second;
		/* The flag is written in both cases: true for a duplicate, which leaves the stored element
		   alone. */
		if (bAlreadyInSet) *bAlreadyInSet = !bInserted;
	}
	bool Contains(const T& V) const { return Super::count(V) != 0; }
	int32 Remove(const T& V) { return (int32)Super::erase(V); }
	void Empty() { Super::clear(); }
	void Reset() { Super::clear(); }
	/* Copies the elements in the set's current iteration order. */
	TArray<T> Array() const { return TArray<T>(Super::begin(), Super::end()); }
};
