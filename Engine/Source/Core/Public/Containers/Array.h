/*
 * Wraps std::vector so that sizes and indices are int32 and a failed search gives INDEX_NONE.
 * Because it derives from the vector publicly, range-for and the standard algorithms work on it
 * directly. Indexing goes through checkf, and Last and Top inherit that check, while the insert
 * and remove calls hand their positions straight to the vector. As with a vector, growth can move
 * the elements, so references and pointers returned earlier may stop being valid.
 */
#pragma once
#include "HAL/Platform.h"
#include "Misc/AssertionMacros.h"
#include <algorithm>
#include <initializer_list>
#include <vector>

// A dynamic array with the engine's names over std::vector.
template <typename T>
class TArray : public std::vector<T>
{
	using Super = std::vector<T>;

public:
	using ElementType = T;
	using Super::Super;
	TArray() = default;
	TArray(std::initializer_list<T> Init) : Super(Init) {}
	// Copies Count elements; Ptr is not kept.
	TArray(const T* Ptr, int32 Count) : Super(Ptr, Ptr + Count) {}

	int32 Num() const { return (int32)Super::size(); }
	bool IsEmpty() const { return Super::empty(); }
	bool IsValidIndex(int32 I) const { return I >= 0 && I < Num(); }
	T* GetData() { return Super::data(); }
	const T* GetData() const { return Super::data(); }
	SIZE_T GetTypeSize() const { return sizeof(T); }

	// Hides the vector's unchecked operator, so a negative index reaches the check instead of
	// turning into a huge unsigned one.
	T& operator[](int32 I) { checkf(IsValidIndex(I), "TArray index %d out of range %d", I, Num()); return Super::operator[]((size_t)I); }
	const T& operator[](int32 I) const { checkf(IsValidIndex(I), "TArray index %d out of range %d", I, Num()); return Super::operator[]((size_t)I); }

	int32 Add(const T& Item) { Super::push_back(Item); return Num() - 1; }
	int32 Add(T&& Item) { Super::push_back(std::move(Item)); return Num() - 1; }
	template <typename... A> int32 Emplace(A&&... Args) { Super::emplace_back(std::forward<A>(Args)...); return Num() - 1; }
	template <typename... A> T& Emplace_GetRef(A&&... Args) { return Super::emplace_back(std::forward<A>(Args)...); }
	T& Add_GetRef(const T& Item) { Super::push_back(Item); return Super::back(); }
	// Scans the whole array with ==, so the cost grows with its size; a duplicate returns the
	// index of the existing element.
	int32 AddUnique(const T& Item) { int32 I = Find(Item); return I != INDEX_NONE ? I : Add(Item); }
	// Returns the index of the first new element: adding 2 to an array of 3 returns 3 and leaves
	// 5.
	int32 AddDefaulted(int32 Count = 1) { int32 Old = Num(); Super::resize(Super::size() + (size_t)Count); return Old; }
	T& AddDefaulted_GetRef() { Super::emplace_back(); return Super::back(); }
	// New elements are copies of T{}, not raw zero bytes, so a type with its own default
	// constructor gets that state.
	int32 AddZeroed(int32 Count = 1) { int32 Old = Num(); Super::resize(Super::size() + (size_t)Count, T{}); return Old; }
	void Append(const TArray& Other) { Super::insert(Super::end(), Other.begin(), Other.end()); }
	// Index may run from 0 to Num(), where Num() appends; later elements shift up by one.
	void Insert(const T& Item, int32 Index) { Super::insert(Super::begin() + Index, Item); }
	void Push(const T& Item) { Add(Item); }
	// The array must not be empty.
	T Pop() { T V = std::move(Super::back()); Super::pop_back(); return V; }
	// FromEnd counts back from the end, so Last(1) is the second to last. On an empty array the
	// index is -1 and fails the range check.
	T& Last(int32 FromEnd = 0) { return (*this)[Num() - 1 - FromEnd]; }
	const T& Last(int32 FromEnd = 0) const { return (*this)[Num() - 1 - FromEnd]; }
	T& Top() { return Last(); }

	// The whole range from Index to Index + Count must lie inside the array; the elements after it
	// shift down.
	void RemoveAt(int32 Index, int32 Count = 1) { Super::erase(Super::begin() + Index, Super::begin() + Index + Count); }
	// Fills the gap with the last element instead of shifting, which is quick but changes the
	// order.
	void RemoveAtSwap(int32 Index)
	{
		// Skipped for the last element, which would otherwise be moved onto itself.
		if (Index != Num() - 1) (*this)[Index] = std::move(Super::back());
		Super::pop_back();
	}
	int32 Remove(const T& Item)
	{
		size_t Before = Super::size();
		// std::remove packs the kept elements at the front in their order, and erase then cuts off
		// the leftover tail.
		Super::erase(std::remove(Super::begin(), Super::end(), Item), Super::end());
		return (int32)(Before - Super::size());
	}
	int32 RemoveSingle(const T& Item)
	{
		int32 I = Find(Item);
		if (I == INDEX_NONE) return 0;
		RemoveAt(I);
		return 1;
	}
	template <typename P> int32 RemoveAll(P Pred)
	{
		size_t Before = Super::size();
		Super::erase(std::remove_if(Super::begin(), Super::end(), Pred), Super::end());
		return (int32)(Before - Super::size());
	}
	// Empty releases the storage unless slack is asked for; Reset keeps it.
	void Empty(int32 Slack = 0)
	{
		Super::clear();
		if (Slack == 0) Super::shrink_to_fit();
		else Super::reserve((size_t)Slack);
	}
	void Reset() { Super::clear(); }
	void SetNum(int32 N) { Super::resize((size_t)N); }
	// Growing fills just the new elements with T{}; existing ones keep their values.
	void SetNumZeroed(int32 N) { Super::resize((size_t)N, T{}); }
	void Reserve(int32 N) { Super::reserve((size_t)N); }

	int32 Find(const T& Item) const
	{
		auto It = std::find(Super::begin(), Super::end(), Item);
		return It == Super::end() ? INDEX_NONE : (int32)(It - Super::begin());
	}
	// OutIndex is written either way and holds INDEX_NONE when nothing matches.
	bool Find(const T& Item, int32& OutIndex) const { OutIndex = Find(Item); return OutIndex != INDEX_NONE; }
	bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
	// Points into the array's storage, so the result lasts until elements are moved or removed.
	// Null means no match.
	template <typename P> T* FindByPredicate(P Pred)
	{
		auto It = std::find_if(Super::begin(), Super::end(), Pred);
		return It == Super::end() ? nullptr : &*It;
	}
	template <typename P> const T* FindByPredicate(P Pred) const
	{
		auto It = std::find_if(Super::begin(), Super::end(), Pred);
		return It == Super::end() ? nullptr : &*It;
	}
	template <typename P> int32 IndexOfByPredicate(P Pred) const
	{
		auto It = std::find_if(Super::begin(), Super::end(), Pred);
		return It == Super::end() ? INDEX_NONE : (int32)(It - Super::begin());
	}
	template <typename P> bool ContainsByPredicate(P Pred) const { return IndexOfByPredicate(Pred) != INDEX_NONE; }
	void Sort() { std::sort(Super::begin(), Super::end()); }
	template <typename P> void Sort(P Pred) { std::sort(Super::begin(), Super::end(), Pred); }
	// Elements that compare equal keep their relative order, which Sort does not promise.
	template <typename P> void StableSort(P Pred) { std::stable_sort(Super::begin(), Super::end(), Pred); }
};

// An alias for the owning array, so building one from another array copies the elements.
template <typename T> using TArrayView = TArray<T>;
