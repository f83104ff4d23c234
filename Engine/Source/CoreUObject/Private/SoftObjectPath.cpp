/*
 * Splits text into an asset path and an optional sub-object path, and finds or loads the object
 * they name. SetPath does the parsing, also for the constructor. TryLoad asks ResolveObject first
 * and loads only when that finds nothing; both return null for an empty path or an invalid object.
 */
#include "UObject/SoftObjectPath.h"
#include "UObject/UObjectGlobals.h"

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
	if (Object) SetPath(Object->GetPathName());
}

void FSoftObjectPath::SetPath(const FString& InPath)
{
	FString P = InPath.TrimStartAndEnd().TrimQuotes();
	int32 Quote;
	// Strips a leading class name and its quotes: in "Class'/A/B'" the quote is at 5 and the
	// length is 11, so 4 characters from 6 give "/A/B".
	if (P.FindChar('\'', Quote) && P.EndsWith("'")) P = P.Mid(Quote + 1, P.Len() - Quote - 2);
	if (P.Equals("None", ESearchCase::IgnoreCase)) P.Empty();
	FString Asset, Sub;
	if (P.Split(":", &Asset, &Sub, ESearchCase::CaseSensitive))
	{
		AssetPath = Asset;
		SubPath = Sub;
	}
	else
	{
		AssetPath = P;
		SubPath.Empty();
	}
	// A bare package path names the object of the same name inside it.
	if (AssetPath.StartsWith("/") && !AssetPath.Contains("."))
	{
		int32 Slash;
		AssetPath.FindLastChar('/', Slash);
		// "/Game/Maps/Demo" becomes "/Game/Maps/Demo.Demo".
		AssetPath = AssetPath + "." + AssetPath.Mid(Slash + 1);
	}
}

FString FSoftObjectPath::GetLongPackageName() const
{
	FString L, R;
	return AssetPath.Split(".", &L, &R, ESearchCase::CaseSensitive) ? L : AssetPath;
}

FString FSoftObjectPath::GetAssetName() const
{
	FString L, R;
	return AssetPath.Split(".", &L, &R, ESearchCase::CaseSensitive) ? R : FString();
}

UObject* FSoftObjectPath::ResolveObject() const
{
	if (IsNull()) return nullptr;
	UObject* O = StaticFindObject(nullptr, nullptr, *ToString());
	return ::IsValid(O) ? O : nullptr;
}

UObject* FSoftObjectPath::TryLoad() const
{
	if (IsNull()) return nullptr;
	if (UObject* O = ResolveObject()) return O;
	UObject* O = StaticLoadObject(nullptr, nullptr, *ToString());
	return ::IsValid(O) ? O : nullptr;
}
