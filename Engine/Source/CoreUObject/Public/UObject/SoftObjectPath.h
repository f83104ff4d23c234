#pragma once
#include "UObject/Object.h"

// A path to an asset object: "/Mount/Path/Package.Object", possibly with a
// sub-object path after ':'. The engine's "Class'/Path.Object'" form is accepted.
class FSoftObjectPath
{
public:
	FSoftObjectPath() = default;
	FSoftObjectPath(const FString& Path) { SetPath(Path); }
	FSoftObjectPath(const char* Path) { SetPath(Path); }
	FSoftObjectPath(const UObject* Object);

	void SetPath(const FString& Path);
	void Reset() { AssetPath.Empty(); SubPath.Empty(); }
	bool IsNull() const { return AssetPath.IsEmpty(); }
	bool IsValid() const { return !IsNull(); }
	FString ToString() const { return SubPath.IsEmpty() ? AssetPath : AssetPath + ":" + SubPath; }
	FString GetAssetPathString() const { return AssetPath; }
	FString GetLongPackageName() const;
	FName GetLongPackageFName() const { return FName(GetLongPackageName()); }
	FString GetAssetName() const;
	FName GetAssetFName() const { return FName(GetAssetName()); }
	const FString& GetSubPathString() const { return SubPath; }

	// The object if it is in memory and not garbage; never loads.
	UObject* ResolveObject() const;
	// Loads synchronously when not in memory.
	UObject* TryLoad() const;

	friend bool operator==(const FSoftObjectPath& A, const FSoftObjectPath& B)
	{
		return A.AssetPath.Equals(B.AssetPath, ESearchCase::IgnoreCase) && A.SubPath.Equals(B.SubPath, ESearchCase::IgnoreCase);
	}
	friend uint32 GetTypeHash(const FSoftObjectPath& P) { return GetTypeHash(P.AssetPath.ToLower()); }

private:
	FString AssetPath;
	FString SubPath;
};
