/*
 * Translates between long package names such as /Game/Maps/A and files on disk, and refuses names
 * that do not stay within a registered content folder. A table of mount points, shared by the
 * whole process and guarded by one mutex, pairs each root with its folder. The checks in the
 * unnamed namespace produce a reason, and the public methods hand that reason back or log it.
 * Names can be converted once their mount points are registered, so RegisterDefaultMountPoints or
 * RegisterMountPoint has to run before the lookups.
 */
#include "Misc/PackageName.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogPackageName, Log, All);

namespace
{
// The mutex is not recursive: a function that holds it must not call another one that locks it,
// such as MountPointExists or GetMountPoints.
struct FMountTable
{
	std::mutex Mutex;
	TArray<FPackageName::FMountPoint> Points; // longest root first
};

FMountTable& Mounts()
{
	static FMountTable T;
	return T;
}

// Brings a root to the form "/Name/", so "Game", "/Game" and " /Game/ " give the same key. Empty
// input gives "/", which means a stored root is never empty; ValidateLongName relies on that.
FString AsRootPath(const FString& In)
{
	FString R = In.TrimStartAndEnd();
	if (!R.StartsWith("/")) R = "/" + R;
	if (!R.EndsWith("/")) R += "/";
	return R;
}

// The closing slash makes later prefix tests stop at a folder boundary: "/P/Content/" does not
// match a file in "/P/ContentOld/".
FString AsFolder(const FString& In)
{
	FString F = FPaths::ConvertRelativePathToFull(In);
	if (!F.EndsWith("/")) F += "/";
	return F;
}

// Returns false so that a check can store its reason and fail in one return statement. OutReason
// may be null.
bool Refuse(FString* OutReason, const FString& Why)
{
	if (OutReason) *OutReason = Why;
	return false;
}

bool HasDriveLetter(const FString& P)
{
	return P.Len() >= 2 && std::isalpha((unsigned char)P[0]) && P[1] == ':';
}

// Checks the segments of a relative path: no "..", no empty or "." segments
// (unless allowed), no characters that are not allowed in content names.
bool CheckSegments(const FString& Rest, bool bAllowDots, FString* OutReason)
{
	TArray<FString> Parts;
	// Empty parts are kept, so "A//B" yields an empty middle part and "A/" an empty last part, and
	// both are refused below.
	Rest.ParseIntoArray(Parts, "/", false);
	for (int32 I = 0; I < Parts.Num(); ++I)
	{
		const FString& S = Parts[I];
		if (S == "..") return Refuse(OutReason, "'..' would leave the mount point");
		if (S == ".") return Refuse(OutReason, "'.' segments are not allowed");
		if (S.IsEmpty()) return Refuse(OutReason, I + 1 == Parts.Num() ? "the name ends with '/'" : "empty path segment");
		for (char C : S.ToStdString())
		{
			if ((unsigned char)C < 0x20 || std::strchr(":*?\"<>|'", C))
				return Refuse(OutReason, FString::Printf("character '%c' is not allowed", C >= 0x20 ? C : '?'));
			// An object path such as /Game/A.A fails here, because package names are checked with
			// bAllowDots false. File names such as "Icon.png" are checked with it true.
			if (C == '.' && !bAllowDots) return Refuse(OutReason, "'.' is not allowed in a package name (pass the package, not the object path)");
		}
	}
	return true;
}

// The mount point whose root begins the name, or null.
const FPackageName::FMountPoint* FindMount(const TArray<FPackageName::FMountPoint>& Points, const FString& Name)
{
	// The first match is the right one because the table is sorted longest root first. A name
	// equal to the root does not match, since it has no package part.
	for (const FPackageName::FMountPoint& M : Points)
		if (Name.StartsWith(M.RootPath, ESearchCase::IgnoreCase) && Name.Len() > M.RootPath.Len()) return &M;
	return nullptr;
}

// Runs the cheap checks on the text first, then the mount lookup, then the segment checks on what
// follows the root. OutReason and OutMount may be null, and OutMount is written only on success.
bool ValidateLongName(const FString& Name, FString* OutReason, FPackageName::FMountPoint* OutMount)
{
	if (Name.IsEmpty()) return Refuse(OutReason, "the name is empty");
	if (Name.Contains("\\")) return Refuse(OutReason, "backslashes are not allowed");
	if (HasDriveLetter(Name)) return Refuse(OutReason, "an absolute file path is not a content path");
	if (!Name.StartsWith("/")) return Refuse(OutReason, "not a long package name: it must begin with a mount point such as /Game/");
	if (Name.StartsWith("//")) return Refuse(OutReason, "an absolute file path is not a content path");
	FPackageName::FMountPoint Mount;
	{
		FMountTable& T = Mounts();
		std::lock_guard L(T.Mutex);
		const FPackageName::FMountPoint* M = FindMount(T.Points, Name);
		// The entry is copied while the lock is held, because another thread may change the array
		// as soon as the lock is released.
		if (M) Mount = *M;
	}
	// An empty root means that no mount point matched. The lock is already released here, which
	// the call to MountPointExists needs, as it locks the same mutex.
	if (Mount.RootPath.IsEmpty())
	{
		// Both "/Game" and "/Game/" end up here when /Game/ is mounted: AsRootPath gives the two
		// the same form.
		if (FPackageName::MountPointExists(Name)) return Refuse(OutReason, "names a mount point, not a package");
		FString First = Name.Mid(1), Rest;
		First.Split("/", &First, &Rest);
		// Tells a file path from a misspelt mount point, for the sake of the message: for
		// "/home/x/A", First is "home", and if the folder /home exists the name is reported as a
		// file path.
		if (!First.IsEmpty() && FPaths::DirectoryExists("/" + First))
			return Refuse(OutReason, "an absolute file path is not a content path");
		return Refuse(OutReason, "unknown mount point /" + First + "/");
	}
	if (!CheckSegments(Name.Mid(Mount.RootPath.Len()), false, OutReason)) return false;
	if (OutMount) *OutMount = Mount;
	return true;
}

void LogRefusal(const FString& Path, const TCHAR* Source, const FString& Reason)
{
	UE_LOG(LogPackageName, Error, "Refused path '%s' from %s: %s", *Path, Source ? Source : "content", *Reason);
}
}

const FString& FPackageName::GetAssetPackageExtension()
{
	static const FString Ext(".json");
	return Ext;
}

// Registering a root again, in whatever letter case, replaces its folder, so a root occurs at most
// once in the table.
void FPackageName::RegisterMountPoint(const FString& RootPath, const FString& ContentPath)
{
	FMountPoint M{AsRootPath(RootPath), AsFolder(ContentPath)};
	FMountTable& T = Mounts();
	std::lock_guard L(T.Mutex);
	T.Points.RemoveAll([&](const FMountPoint& P) { return P.RootPath.Equals(M.RootPath, ESearchCase::IgnoreCase); });
	T.Points.Add(M);
	// Keeps the order FindMount depends on: "/Game/Mods/" (11 characters) is placed before
	// "/Game/" (6), so /Game/Mods/A goes to the more specific folder.
	std::stable_sort(T.Points.begin(), T.Points.end(), [](const FMountPoint& A, const FMountPoint& B) { return A.RootPath.Len() > B.RootPath.Len(); });
}

// Root and folder must both match. If the root has since been registered with another folder, that
// newer entry stays.
void FPackageName::UnRegisterMountPoint(const FString& RootPath, const FString& ContentPath)
{
	const FString Root = AsRootPath(RootPath), Dir = AsFolder(ContentPath);
	FMountTable& T = Mounts();
	std::lock_guard L(T.Mutex);
	T.Points.RemoveAll([&](const FMountPoint& P) { return P.RootPath.Equals(Root, ESearchCase::IgnoreCase) && P.ContentPath == Dir; });
}

bool FPackageName::MountPointExists(const FString& RootPath)
{
	const FString Root = AsRootPath(RootPath);
	FMountTable& T = Mounts();
	std::lock_guard L(T.Mutex);
	for (const FMountPoint& P : T.Points)
		if (P.RootPath.Equals(Root, ESearchCase::IgnoreCase)) return true;
	return false;
}

// Returns a copy, so callers can loop over it or sort it without holding the lock.
TArray<FPackageName::FMountPoint> FPackageName::GetMountPoints()
{
	FMountTable& T = Mounts();
	std::lock_guard L(T.Mutex);
	return T.Points;
}

void FPackageName::UnRegisterAllMountPoints()
{
	FMountTable& T = Mounts();
	std::lock_guard L(T.Mutex);
	T.Points.Empty();
}

// Starts from an empty table, so mount points added by hand are dropped. The plugin list is
// refreshed before it is read, and a plugin that uses an already registered root replaces that
// entry.
void FPackageName::RegisterDefaultMountPoints()
{
	UnRegisterAllMountPoints();
	RegisterMountPoint("/Game/", FPaths::ProjectContentDir());
	RegisterMountPoint("/Engine/", FPaths::EngineContentDir());
	IPluginManager& Plugins = IPluginManager::Get();
	Plugins.RefreshPluginsList();
	for (const TSharedRef<IPlugin>& P : Plugins.GetEnabledPluginsWithContent())
		RegisterMountPoint(P->GetMountedAssetPath(), P->GetContentDir());
}

// The unnamed bool has no effect on the result. A refusal is reported through OutReason and is not
// logged; CheckContentPath is the variant that logs.
bool FPackageName::IsValidLongPackageName(const FString& LongPackageName, bool, FString* OutReason)
{
	return ValidateLongName(LongPackageName, OutReason, nullptr);
}

bool FPackageName::CheckContentPath(const FString& LongPackageName, const TCHAR* Source)
{
	FString Reason;
	if (ValidateLongName(LongPackageName, &Reason, nullptr)) return true;
	LogRefusal(LongPackageName, Source, Reason);
	return false;
}

// With /Game/ mounted on "/P/Content/", the name /Game/Maps/A and the extension ".json" give
// "/P/Content/" + "Maps/A" + ".json". On failure the reason is logged and OutFilename keeps its
// old value.
bool FPackageName::TryConvertLongPackageNameToFilename(const FString& LongPackageName, FString& OutFilename, const FString& InExtension)
{
	FString Reason;
	FMountPoint Mount;
	if (!ValidateLongName(LongPackageName, &Reason, &Mount))
	{
		LogRefusal(LongPackageName, "content", Reason);
		return false;
	}
	FString File = Mount.ContentPath + LongPackageName.Mid(Mount.RootPath.Len()) + InExtension;
	// The segment checks keep the file inside; this guards against a mount
	// table that was edited around them.
	if (!FPaths::IsUnderDirectory(File, Mount.ContentPath))
	{
		LogRefusal(LongPackageName, "content", "resolves outside its mount point");
		return false;
	}
	OutFilename = File;
	return true;
}

// Returns an empty string for a refused name; the reason has been logged by then.
FString FPackageName::LongPackageNameToFilename(const FString& LongPackageName, const FString& InExtension)
{
	FString Out;
	TryConvertLongPackageNameToFilename(LongPackageName, Out, InExtension);
	return Out;
}

// Finds the content folder that holds the file, swaps it for the mount root and cuts off the
// extension: "/P/Content/Maps/A.json" becomes /Game/Maps/A. The result must pass the same checks
// as a name that came from content.
bool FPackageName::TryConvertFilenameToLongPackageName(const FString& InFilename, FString& OutPackageName, FString* OutFailureReason)
{
	if (InFilename.Contains("\\")) return Refuse(OutFailureReason, "backslashes are not allowed");
	FString Full = FPaths::ConvertRelativePathToFull(InFilename);
	TArray<FMountPoint> Points = GetMountPoints();
	// Sorts by folder length this time, so that a content folder nested inside another one wins.
	// The table itself is sorted by root length, which says nothing about the folders.
	std::stable_sort(Points.begin(), Points.end(), [](const FMountPoint& A, const FMountPoint& B) { return A.ContentPath.Len() > B.ContentPath.Len(); });
	for (const FMountPoint& M : Points)
	{
		if (!Full.StartsWith(M.ContentPath, ESearchCase::CaseSensitive)) continue;
		FString Rest = Full.Mid(M.ContentPath.Len());
		const FString Ext = FPaths::GetExtension(Rest, true);
		if (!Ext.IsEmpty()) Rest = Rest.LeftChop(Ext.Len());
		FString Name = M.RootPath + Rest, Reason;
		// The deepest matching folder decides. If its name is refused, the search ends there and
		// does not go on to an outer folder.
		if (!ValidateLongName(Name, &Reason, nullptr)) return Refuse(OutFailureReason, Reason);
		OutPackageName = Name;
		return true;
	}
	return Refuse(OutFailureReason, "'" + Full + "' is not inside a mounted content folder");
}

FString FPackageName::FilenameToLongPackageName(const FString& InFilename)
{
	FString Out, Reason;
	if (!TryConvertFilenameToLongPackageName(InFilename, Out, &Reason))
	{
		LogRefusal(InFilename, "a file name", Reason);
		return FString();
	}
	return Out;
}

// Finds a file named relative to the folder of a package, for instance a source file next to its
// asset. Subfolders are allowed, but ".." is refused even where the result would still lie inside
// the mount point.
bool FPackageName::TryGetFileBesidePackage(const FString& LongPackageName, const FString& RelativeFile, FString& OutFilename)
{
	FString Reason;
	FMountPoint Mount;
	if (!ValidateLongName(LongPackageName, &Reason, &Mount))
	{
		LogRefusal(LongPackageName, "content", Reason);
		return false;
	}
	const FString Rel = RelativeFile.TrimStartAndEnd();
	bool bOk = true;
	if (Rel.IsEmpty()) bOk = Refuse(&Reason, "no file named");
	else if (Rel.Contains("\\")) bOk = Refuse(&Reason, "backslashes are not allowed");
	else if (Rel.StartsWith("/") || HasDriveLetter(Rel)) bOk = Refuse(&Reason, "an absolute file path is not allowed; name the file relative to its asset");
	else bOk = CheckSegments(Rel, true, &Reason);
	if (!bOk)
	{
		LogRefusal(Rel, *("the asset " + LongPackageName), Reason);
		return false;
	}
	// For /Game/Maps/A the package path is /Game/Maps, and the part after the root /Game/ is
	// "Maps", which is appended to the content folder.
	const FString Folder = Mount.ContentPath + GetLongPackagePath(LongPackageName).Mid(Mount.RootPath.Len());
	FString File = FPaths::Combine(Folder, Rel);
	if (!FPaths::IsUnderDirectory(File, Mount.ContentPath))
	{
		LogRefusal(Rel, *("the asset " + LongPackageName), "resolves outside its mount point");
		return false;
	}
	OutFilename = File;
	return true;
}

// Accepts object paths as well: /Game/Maps/A.A is first cut to /Game/Maps/A and then gives "A". A
// name without a slash is returned whole.
FString FPackageName::GetShortName(const FString& LongName)
{
	FString Name = ObjectPathToPackageName(LongName);
	int32 Slash;
	return Name.FindLastChar('/', Slash) ? Name.Mid(Slash + 1) : Name;
}

// The result has no closing slash: /Game/Maps/A gives /Game/Maps. Without a slash in the name it
// is empty.
FString FPackageName::GetLongPackagePath(const FString& LongPackageName)
{
	int32 Slash;
	return LongPackageName.FindLastChar('/', Slash) ? LongPackageName.Left(Slash) : FString();
}

FString FPackageName::ObjectPathToPackageName(const FString& ObjectPath)
{
	// The package ends at the first ':' or at the first '.' after a name
	// character; the dots of "." and ".." segments stay in the package name, so
	// that the mount-point checks see them.
	for (int32 I = 0; I < ObjectPath.Len(); ++I)
	{
		const char C = ObjectPath[I];
		if (C == ':') return ObjectPath.Left(I);
		// In /Game/A.B:C the dot at index 7 follows a name character, so the package is the first
		// 7 characters, /Game/A. A dot right before a slash does not end the package, so
		// "/Game/A./B" stays whole and CheckSegments can refuse it.
		if (C == '.' && I > 0 && ObjectPath[I - 1] != '/' && ObjectPath[I - 1] != '.' && (I + 1 >= ObjectPath.Len() || ObjectPath[I + 1] != '/'))
			return ObjectPath.Left(I);
	}
	return ObjectPath;
}

FString FPackageName::ObjectPathToObjectName(const FString& ObjectPath)
{
	const FString Package = ObjectPathToPackageName(ObjectPath);
	// Skips the separator itself: /Game/A.B:C gives "B:C". A path without a separator is returned
	// unchanged.
	return Package.Len() < ObjectPath.Len() ? ObjectPath.Mid(Package.Len() + 1) : ObjectPath;
}

bool FPackageName::IsShortPackageName(const FString& PossiblyLongName)
{
	return !PossiblyLongName.Contains("/");
}

// A name that is refused is logged as an error by the conversion, while a valid name without a
// file just returns false. OutFilename is written only when the file exists.
bool FPackageName::DoesPackageExist(const FString& LongPackageName, FString* OutFilename)
{
	FString File;
	if (!TryConvertLongPackageNameToFilename(LongPackageName, File, GetAssetPackageExtension())) return false;
	if (!FPaths::FileExists(File)) return false;
	if (OutFilename) *OutFilename = File;
	return true;
}

// Takes a long name, or a short one that the asset registry turns into a long one. If several
// packages share the short name, the first one found is used and a warning names it. The outputs
// are written only after the file has been found.
bool FPackageName::SearchForPackageOnDisk(const FString& PackageName, FString* OutLongPackageName, FString* OutFilename)
{
	FString Long = PackageName.TrimStartAndEnd();
	if (IsShortPackageName(Long))
	{
		TArray<FName> Found = IAssetRegistry::Get().GetPackagesByShortName(FName(Long));
		if (Found.Num() == 0) return false;
		if (Found.Num() > 1)
			UE_LOG(LogPackageName, Warning, "The short name %s is ambiguous (%d packages); using %s", *Long, Found.Num(), *Found[0].ToString());
		Long = Found[0].ToString();
	}
	FString File;
	if (!DoesPackageExist(Long, &File)) return false;
	if (OutLongPackageName) *OutLongPackageName = Long;
	if (OutFilename) *OutFilename = File;
	return true;
}
