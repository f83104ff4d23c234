/*
 * Wraps std::unordered_map, hashing keys with TEngineHash, and reports a missing key as a null
 * pointer or a default value instead of an iterator. Iteration order is unspecified and can change
 * when an insertion rehashes the table, though pointers to values survive a rehash.
 */
#pragma once
#include "Containers/Array.h"
#include "Templates/TypeHash.h"
#include <unordered_map>

// A hash map with the engine's names. Iteration yields std::pair (first, second).
template <typename K, typename V>
class TMap : public std::unordered_map<K, V, TEngineHash<K>>
{
	using Super = std::unordered_map<K, V, TEngineHash<K>>;

public:
	using Super::Super;
	int32 Num() const { return (int32)Super::size(); }
	bool IsEmpty() const { return Super::empty(); }
	// Replaces the value if the key is already present.
	V& Add(const K& Key, const V& Value) { return Super::insert_or_assign(Key, Value).first->second; }
	V& Add(const K& Key, V&& Value) { return Super::insert_or_assign(Key, std::move(Value)).first->second; }
	// An existing value is reset to V{}; FindOrAdd keeps it.
	V& Add(const K& Key) { return Super::insert_or_assign(Key, V{}).first->second; }
	V& FindOrAdd(const K& Key) { return Super::try_emplace(Key).first->second; }
	V* Find(const K& Key)
	{
		auto It = Super::find(Key);
		return It == Super::end() ? nullptr : &It->second;
	}
	const V* Find(const K& Key) const
	{
		auto It = Super::find(Key);
		return It == Super::end() ? nullptr : &It->second;
	}
	// Returns a copy, or V{} for a missing key, without inserting anything.
	V FindRef(const K& Key) const
	{
		auto It = Super::find(Key);
		return It == Super::end() ? V{} : It->second;
	}
	V& FindChecked(const K& Key) { V* P = Find(Key); check(P); return *P; }
	bool Contains(const K& Key) const { return Super::count(Key) != 0; }
	int32 Remove(const K& Key) { return (int32)Super::erase(Key); }
	void Empty() { Super::clear(); }
	void Reset() { Super::clear(); }
	// Keys and values come out in matching order if the map is not changed between the two calls.
	void GenerateKeyArray(TArray<K>& Out) const { Out.Reset(); for (auto& P : *this) Out.Add(P.first); }
	void GenerateValueArray(TArray<V>& Out) const { Out.Reset(); for (auto& P : *this) Out.Add(P.second); }
};
