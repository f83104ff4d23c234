/*
 * Stores one section as a list of keys, in the order first mentioned, each with its own ordered
 * list of values. Removing or clearing values keeps the key's entry, so the lookups and GetKeys
 * treat an entry without values as absent.
 */
#include "Misc/ConfigSection.h"

const FConfigEntry* FConfigSection::FindEntry(FName Key) const
{
	return Entries.FindByPredicate([Key](const FConfigEntry& E) { return E.Key == Key; });
}

const FString* FConfigSection::FindFirst(FName Key) const
{
	const FConfigEntry* E = FindEntry(Key);
	// The count check covers a cleared key, whose entry has no first value.
	return E && E->Values.Num() ? &E->Values[0] : nullptr;
}

void FConfigSection::MultiFind(FName Key, TArray<FString>& OutValues) const
{
	OutValues.Reset();
	if (const FConfigEntry* E = FindEntry(Key)) OutValues = E->Values;
}

FConfigEntry& FConfigSection::FindOrAdd(FName Key)
{
	if (FConfigEntry* E = Entries.FindByPredicate([Key](const FConfigEntry& X) { return X.Key == Key; })) return *E;
	// The reference holds only until another key is added, which may move the entries.
	return Entries.Add_GetRef(FConfigEntry{Key, {}});
}

void FConfigSection::Set(FName Key, const FString& Value)
{
	FConfigEntry& E = FindOrAdd(Key);
	E.Values.Reset();
	E.Values.Add(Value);
}

void FConfigSection::AddUnique(FName Key, const FString& Value)
{
	FindOrAdd(Key).Values.AddUnique(Value);
}

void FConfigSection::Add(FName Key, const FString& Value)
{
	FindOrAdd(Key).Values.Add(Value);
}

void FConfigSection::RemoveValue(FName Key, const FString& Value)
{
	// An unknown key gains an empty entry here, which readers see as missing.
	FindOrAdd(Key).Values.Remove(Value);
}

void FConfigSection::Clear(FName Key)
{
	FindOrAdd(Key).Values.Reset();
}

void FConfigSection::GetKeys(TArray<FName>& OutKeys) const
{
	OutKeys.Reset();
	for (const FConfigEntry& E : Entries)
		if (E.Values.Num()) OutKeys.Add(E.Key);
}
