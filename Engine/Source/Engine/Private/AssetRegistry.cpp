/*
 * Keeps an in-memory table of asset packages, keyed by package name, and answers lookups by
 * package, folder, class, object path and short name from it. Folders are walked for asset files,
 * each file name is turned into a package name, and its descriptor is read for the class. The
 * first query starts a full scan if nothing has been scanned yet; explicit scans and single-file
 * updates write to the same table. Answers that list several assets come from a sorted copy, so
 * their order is stable.
 */
#include "AssetRegistry/IAssetRegistry.h"
#include "AssetDescriptor.h"
#include "Misc/PackageName.h"
#include "Misc/Paths.h"
#include "UObject/Class.h"
#include "UObject/Property.h"
#include <algorithm>
#include <filesystem>

DEFINE_LOG_CATEGORY_STATIC(LogAssetRegistry, Log, All);

namespace
{
class FAssetRegistryImpl final : public IAssetRegistry
{
public:
	void SearchAllAssets(bool) override
	{
		Assets.Empty();
		for (const FPackageName::FMountPoint& M : FPackageName::GetMountPoints()) ScanFolder(M.ContentPath);
		bScanned = true;
		UE_LOG(LogAssetRegistry, Log, "Asset registry: %d assets under %d mount points", Assets.Num(), FPackageName::GetMountPoints().Num());
	}

	void ScanPathsSynchronous(const TArray<FString>& InPaths, bool) override
	{
		for (const FString& Path : InPaths)
		{
			// Trailing slashes are cut so that /Game/ and /Game mean the same; the length test
			// keeps a lone / from being emptied.
			FString Long = Path;
			while (Long.Len() > 1 && Long.EndsWith("/")) Long = Long.LeftChop(1);
			FString Folder;
			// A mount root such as /Game/ is looked up in the mount table; a folder below it is
			// converted like a package name. A path that fits neither is skipped without a
			// message.
			if (FPackageName::MountPointExists(Long + "/"))
			{
				for (const FPackageName::FMountPoint& M : FPackageName::GetMountPoints())
					if (M.RootPath.Equals(Long + "/", ESearchCase::IgnoreCase)) Folder = M.ContentPath;
			}
			else if (!FPackageName::TryConvertLongPackageNameToFilename(Long, Folder))
				continue;
			// Old entries go first, so packages whose files have been deleted since the last scan
			// do not survive the rescan.
			ForgetUnder(FName(Long));
			ScanFolder(Folder);
		}
		bScanned = true;
	}

	void ScanModifiedAssetFiles(const TArray<FString>& InFilePaths) override
	{
		for (const FString& F : InFilePaths) AddFile(F);
	}

	bool IsSearchAllAssetsComplete() const override { return bScanned; }
	void Reset() override
	{
		Assets.Empty();
		bScanned = false;
	}

	bool GetAssetsByPackageName(FName PackageName, TArray<FAssetData>& Out) const override
	{
		EnsureScanned();
		if (const FAssetData* A = Assets.Find(PackageName)) Out.Add(*A);
		return true;
	}

	bool GetAssetsByPath(FName PackagePath, TArray<FAssetData>& Out, bool bRecursive) const override
	{
		EnsureScanned();
		// The slash keeps siblings apart: with bRecursive, /Game/Map matches /Game/Map/Rooms but
		// not /Game/Maps.
		const FString Prefix = PackagePath.ToString() + "/";
		for (const FAssetData& A : Sorted())
			if (A.PackagePath == PackagePath || (bRecursive && A.PackagePath.ToString().StartsWith(Prefix))) Out.Add(A);
		return true;
	}

	bool GetAssetsByClass(const FString& ClassPath, TArray<FAssetData>& Out, bool bSearchSubClasses) const override
	{
		EnsureScanned();
		const FName Wanted(ClassPath);
		UClass* Base = bSearchSubClasses ? PropertyText::ResolveClassPath(ClassPath) : nullptr;
		for (const FAssetData& A : Sorted())
		{
			if (A.AssetClassPath == Wanted) { Out.Add(A); continue; }
			if (!Base || A.AssetClassPath.IsNone()) continue;
			// Only classes already known are compared; content classes are not loaded for a query.
			UClass* C = FTypeRegistry::Get().FindClass(A.AssetClassPath.ToString());
			if (C && C->IsChildOf(Base)) Out.Add(A);
		}
		return true;
	}

	FAssetData GetAssetByObjectPath(const FSoftObjectPath& ObjectPath) const override
	{
		EnsureScanned();
		const FAssetData* A = Assets.Find(ObjectPath.GetLongPackageFName());
		// /Game/Door.Door finds the entry of /Game/Door, while /Game/Door.Knob gives an empty
		// FAssetData, as one asset is kept per package.
		return A && A->AssetName == ObjectPath.GetAssetFName() ? *A : FAssetData();
	}

	bool GetAllAssets(TArray<FAssetData>& Out) const override
	{
		EnsureScanned();
		Out.Append(Sorted());
		return true;
	}

	TArray<FName> GetPackagesByShortName(FName ShortName) const override
	{
		EnsureScanned();
		TArray<FName> Out;
		for (const FAssetData& A : Sorted())
			if (A.AssetName == ShortName) Out.Add(A.PackageName);
		return Out;
	}

private:
	void EnsureScanned() const
	{
		// Const queries fill the table lazily; the cast is legal because Get creates the object as
		// non-const.
		if (!bScanned) const_cast<FAssetRegistryImpl*>(this)->SearchAllAssets(true);
	}

	// /Game first, then by package name, so that answers do not depend on hashing.
	TArray<FAssetData> Sorted() const
	{
		TArray<FAssetData> Out;
		for (const auto& [K, A] : Assets) Out.Add(A);
		std::sort(Out.begin(), Out.end(), [](const FAssetData& A, const FAssetData& B) {
			const bool GA = A.PackageName.ToString().StartsWith("/Game/"), GB = B.PackageName.ToString().StartsWith("/Game/");
			if (GA != GB) return GA;
			return A.PackageName.ToString().ToLower() < B.PackageName.ToString().ToLower();
		});
		return Out;
	}

	void ForgetUnder(FName LongPath)
	{
		const FString Prefix = LongPath.ToString() + "/";
		// Names are collected first because removing from the map while walking it would disturb
		// the iteration.
		TArray<FName> Gone;
		for (const auto& [K, A] : Assets)
			if (K.ToString().StartsWith(Prefix)) Gone.Add(K);
		for (FName N : Gone) Assets.Remove(N);
	}

	void ScanFolder(const FString& Folder)
	{
		std::error_code Ec;
		const std::filesystem::path Root(*Folder);
		if (!std::filesystem::is_directory(Root, Ec)) return;
		TArray<FString> Files;
		// The error_code overloads report failures instead of throwing; the walk ends at the first
		// error that is not a skipped permission.
		for (auto It = std::filesystem::recursive_directory_iterator(Root, std::filesystem::directory_options::skip_permission_denied, Ec);
		     !Ec && It != std::filesystem::recursive_directory_iterator(); It.increment(Ec))
		{
			if (!It->is_regular_file(Ec)) continue;
			const FString Path(It->path().generic_string());
			if (FPaths::GetExtension(Path, true).Equals(FPackageName::GetAssetPackageExtension(), ESearchCase::IgnoreCase)) Files.Add(Path);
		}
		std::sort(Files.begin(), Files.end());
		for (const FString& F : Files) AddFile(F);
	}

	void AddFile(const FString& File)
	{
		FString Package, Reason;
		if (!FPackageName::TryConvertFilenameToLongPackageName(File, Package, &Reason))
		{
			UE_LOG(LogAssetRegistry, Warning, "Skipped %s: %s", *File, *Reason);
			return;
		}
		FAssetDescriptor D = FAssetDescriptor::Read(Package, File);
		FAssetData A;
		A.PackageName = FName(Package);
		A.PackagePath = FName(FPackageName::GetLongPackagePath(Package));
		A.AssetName = FName(FPackageName::GetShortName(Package));
		A.Filename = File;
		// A malformed descriptor is still entered, without a class path, so its package can be
		// found by name and folder.
		if (!D.IsValid()) UE_LOG(LogAssetRegistry, Error, "Malformed descriptor %s", *D.Error);
		else A.AssetClassPath = FName(D.IsContentClass() ? FString("/Script/CoreUObject.Class") : D.GetClassText());
		Assets.Add(A.PackageName, A);
	}

	TMap<FName, FAssetData> Assets;
	bool bScanned = false;
};
}

IAssetRegistry& IAssetRegistry::Get()
{
	// Never deleted, so it can still be used while other statics are being destroyed.
	static FAssetRegistryImpl* R = new FAssetRegistryImpl;
	return *R;
}
