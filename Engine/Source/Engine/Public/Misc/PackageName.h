#pragma once
#include "CoreMinimal.h"

// Long package names ("/Game/Maps/L_Demo") and the mount points that map
// them to content folders. Every path that comes from content, config or the
// command line is resolved here, inside its mount point only.
class FPackageName
{
public:
	struct FMountPoint
	{
		FString RootPath;     // "/Game/"
		FString ContentPath;  // absolute folder, ending with '/'
	};

	// The file of an asset: its package's short name with this extension.
	static const FString& GetAssetPackageExtension();

	// RootPath "/Name/" (slashes added when missing); ContentPath a folder.
	static void RegisterMountPoint(const FString& RootPath, const FString& ContentPath);
	static void UnRegisterMountPoint(const FString& RootPath, const FString& ContentPath);
	static bool MountPointExists(const FString& RootPath);
	static TArray<FMountPoint> GetMountPoints();
	// Replaces every mount point with the project's: /Game, /Engine and
	// "/<Plugin>" for every enabled plug-in that can hold content.
	static void RegisterDefaultMountPoints();
	static void UnRegisterAllMountPoints();

	// True when the text is a long package name below a known mount point.
	// Never logs; OutReason says why not.
	static bool IsValidLongPackageName(const FString& LongPackageName, bool bIncludeReadOnlyRoots = false, FString* OutReason = nullptr);
	// As above, but a refusal is logged (LogPackageName, error) with the source
	// ("content", "config", "command line") and the reason.
	static bool CheckContentPath(const FString& LongPackageName, const TCHAR* Source);

	// "/Game/Maps/L_Demo" -> "<project>/Content/Maps/L_Demo" + extension. Refused
	// names (see CheckContentPath) are logged and give false / an empty string.
	static bool TryConvertLongPackageNameToFilename(const FString& LongPackageName, FString& OutFilename, const FString& InExtension = FString());
	static FString LongPackageNameToFilename(const FString& LongPackageName, const FString& InExtension = FString());
	// A file inside a mounted folder -> its long package name (extension dropped).
	static bool TryConvertFilenameToLongPackageName(const FString& InFilename, FString& OutPackageName, FString* OutFailureReason = nullptr);
	static FString FilenameToLongPackageName(const FString& InFilename);
	// A media file named by an asset, relative to the asset's folder
	// ("Track.wav", "Sub/Row.csv"): absolute, "..", backslashes and names
	// outside the mount point are refused and logged.
	static bool TryGetFileBesidePackage(const FString& LongPackageName, const FString& RelativeFile, FString& OutFilename);

	// "/Game/Maps/L_Demo" or "/Game/Maps/L_Demo.L_Demo" -> "L_Demo".
	static FString GetShortName(const FString& LongName);
	static FName GetShortFName(const FString& LongName) { return FName(GetShortName(LongName)); }
	// "/Game/Maps/L_Demo" -> "/Game/Maps"
	static FString GetLongPackagePath(const FString& LongPackageName);
	// "/Game/Maps/L_Demo.L_Demo:Sub" -> "/Game/Maps/L_Demo"
	static FString ObjectPathToPackageName(const FString& ObjectPath);
	// "/Game/Maps/L_Demo.L_Demo:Sub" -> "L_Demo:Sub"
	static FString ObjectPathToObjectName(const FString& ObjectPath);
	static bool IsShortPackageName(const FString& PossiblyLongName);

	// The package's descriptor file exists.
	static bool DoesPackageExist(const FString& LongPackageName, FString* OutFilename = nullptr);
	// A short name ("L_Demo") or a long one -> the long name of a package on
	// disk, through the asset registry for short names.
	static bool SearchForPackageOnDisk(const FString& PackageName, FString* OutLongPackageName = nullptr, FString* OutFilename = nullptr);
};
