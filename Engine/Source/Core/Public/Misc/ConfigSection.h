#pragma once
#include "Containers/Array.h"
#include "Containers/String.h"
#include "UObject/NameTypes.h"

// One key of a section with its values in order. A key whose values were
// cleared ("!Key=") or all removed stays, with no values: it was emptied on purpose.
struct FConfigEntry
{
	FName Key;
	TArray<FString> Values;
};

// The keys of one ini section, in the order they first appeared. Keys compare
// without regard to case.
class FConfigSection
{
public:
	const FConfigEntry* FindEntry(FName Key) const;
	// The first value of the key, or null when it has none.
	const FString* FindFirst(FName Key) const;
	void MultiFind(FName Key, TArray<FString>& OutValues) const;

	// Key=Value: the key's values become this one value.
	void Set(FName Key, const FString& Value);
	// +Key=Value: appended unless the key already holds the value.
	void AddUnique(FName Key, const FString& Value);
	// .Key=Value: appended even when present.
	void Add(FName Key, const FString& Value);
	// -Key=Value: every equal value is removed.
	void RemoveValue(FName Key, const FString& Value);
	// !Key=: the key's values are cleared.
	void Clear(FName Key);

	const TArray<FConfigEntry>& GetEntries() const { return Entries; }
	// Keys that hold at least one value, in order.
	void GetKeys(TArray<FName>& OutKeys) const;
	int32 Num() const { return Entries.Num(); }

private:
	FConfigEntry& FindOrAdd(FName Key);
	TArray<FConfigEntry> Entries;
};
