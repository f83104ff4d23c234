#pragma once
#include "AssetRegistry/AssetData.h"

// The index of the assets under the mount points: one entry per descriptor
// file, found by scanning the mounted folders.
class IAssetRegistry
{
public:
	virtual ~IAssetRegistry() = default;
	static IAssetRegistry& Get();

	// Rescans every mount point (descriptors are small; the scan is synchronous).
	virtual void SearchAllAssets(bool bSynchronousSearch = true) = 0;
	// Rescans the given long paths ("/Game/Maps") or mount roots.
	virtual void ScanPathsSynchronous(const TArray<FString>& InPaths, bool bForceRescan = false) = 0;
	// Adds or refreshes one descriptor file.
	virtual void ScanModifiedAssetFiles(const TArray<FString>& InFilePaths) = 0;
	virtual bool IsSearchAllAssetsComplete() const = 0;
	// Forgets everything (the next query scans again).
	virtual void Reset() = 0;

	virtual bool GetAssetsByPackageName(FName PackageName, TArray<FAssetData>& OutAssetData) const = 0;
	virtual bool GetAssetsByPath(FName PackagePath, TArray<FAssetData>& OutAssetData, bool bRecursive = false) const = 0;
	// ClassPath "/Script/Engine.World" (or a content class path); with
	// bSearchSubClasses, assets whose class derives from it count too.
	virtual bool GetAssetsByClass(const FString& ClassPath, TArray<FAssetData>& OutAssetData, bool bSearchSubClasses = false) const = 0;
	virtual FAssetData GetAssetByObjectPath(const FSoftObjectPath& ObjectPath) const = 0;
	virtual bool GetAllAssets(TArray<FAssetData>& OutAssetData) const = 0;
	// Long package names whose short name is ShortName, in mount order
	// (/Game first, then the others by root).
	virtual TArray<FName> GetPackagesByShortName(FName ShortName) const = 0;
};
