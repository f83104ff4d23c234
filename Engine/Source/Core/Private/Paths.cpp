/*
 * Locates the project and engine directories and takes path text apart or puts it together.
 * Project directories derive from the project file path and engine directories from EngineDir,
 * each with a fallback while unset. The two settings share one mutex-guarded state and are stored
 * as full paths, so a later change of working directory does not affect them. The text functions
 * mostly normalise to forward slashes first.
 */
#include "Misc/Paths.h"
#include "Containers/Array.h"
#include "Misc/App.h"
#include <filesystem>
#include <mutex>

namespace
{
struct FPathState
{
	std::mutex Mutex;
	FString ProjectFile;
	FString EngineDir;
};

FPathState& State()
{
	static FPathState S;
	return S;
}

FString WithSlash(FString Dir)
{
	// Lets callers append names directly. An empty directory stays empty, as a slash would turn it
	// into the root.
	if (!Dir.IsEmpty() && Dir[Dir.Len() - 1] != '/') Dir += '/';
	return Dir;
}

int32 LastSlash(const FString& Path)
{
	int32 I;
	return Path.FindLastChar('/', I) ? I : INDEX_NONE;
}
}

void FPaths::SetProjectFilePath(const FString& Path)
{
	// Resolved against the working directory now, before the lock is taken.
	FString Full = ConvertRelativePathToFull(Path);
	std::lock_guard Lock(State().Mutex);
	State().ProjectFile = Full;
}

FString FPaths::GetProjectFilePath()
{
	{
		std::lock_guard Lock(State().Mutex);
		if (!State().ProjectFile.IsEmpty()) return State().ProjectFile;
	}
	// Until a project file is set, one named after the project under the source root is assumed.
	return FString(BF_SOURCE_ROOT) + "/" + FApp::GetProjectName() + ".uproject";
}

FString FPaths::ProjectDir() { return WithSlash(GetPath(GetProjectFilePath())); }
FString FPaths::ProjectConfigDir() { return ProjectDir() + "Config/"; }
FString FPaths::ProjectContentDir() { return ProjectDir() + "Content/"; }
FString FPaths::ProjectSavedDir() { return ProjectDir() + "Saved/"; }
FString FPaths::ProjectLogDir() { return ProjectSavedDir() + "Logs/"; }
FString FPaths::ProjectPluginsDir() { return ProjectDir() + "Plugins/"; }

void FPaths::SetEngineDir(const FString& Dir)
{
	// An empty Dir restores the fallback; without the test it would resolve to the working
	// directory.
	FString Full = Dir.IsEmpty() ? FString() : WithSlash(ConvertRelativePathToFull(Dir));
	std::lock_guard Lock(State().Mutex);
	State().EngineDir = Full;
}

FString FPaths::EngineDir()
{
	{
		// The lock must end with this block: the fallback below reaches GetProjectFilePath, which
		// takes the same mutex, and std::mutex cannot be locked twice by one thread.
		std::lock_guard Lock(State().Mutex);
		if (!State().EngineDir.IsEmpty()) return State().EngineDir;
	}
	return ProjectDir() + "Engine/";
}

FString FPaths::EngineConfigDir() { return EngineDir() + "Config/"; }
FString FPaths::EngineContentDir() { return EngineDir() + "Content/"; }
FString FPaths::EngineShadersDir() { return EngineDir() + "Shaders/"; }

FString FPaths::CombineList(std::initializer_list<FString> Parts)
{
	FString Out;
	for (const FString& P : Parts)
	{
		if (P.IsEmpty()) continue;
		// The first non-empty part is taken as it is, so a leading slash survives and none is
		// invented.
		if (Out.IsEmpty()) { Out = P; continue; }
		Out /= P;
	}
	return Out;
}

FString FPaths::GetCleanFilename(const FString& Path)
{
	FString P = Path;
	NormalizeFilename(P);
	int32 I = LastSlash(P);
	// A path ending in a slash has an empty file name.
	return I == INDEX_NONE ? P : P.Mid(I + 1);
}

FString FPaths::GetBaseFilename(const FString& Path, bool bRemovePath)
{
	FString P = Path;
	NormalizeFilename(P);
	FString Name = bRemovePath ? GetCleanFilename(P) : P;
	// In "dir.v2/readme" the last dot is at 3 and the last slash at 6, so nothing is cut.
	int32 Dot;
	// A dot inside a directory name is not an extension.
	if (Name.FindLastChar('.', Dot) && Dot > LastSlash(Name)) Name = Name.Left(Dot);
	return Name;
}

FString FPaths::GetExtension(const FString& Path, bool bIncludeDot)
{
	FString Name = GetCleanFilename(Path);
	int32 Dot;
	// Searching the file name alone keeps dots in directories out. Only the last extension counts:
	// "a.tar.gz" gives "gz".
	if (!Name.FindLastChar('.', Dot)) return FString();
	return Name.Mid(bIncludeDot ? Dot : Dot + 1);
}

FString FPaths::GetPath(const FString& Path)
{
	FString P = Path;
	NormalizeFilename(P);
	int32 I = LastSlash(P);
	// The slash itself is left out, and a bare file name has an empty path.
	return I == INDEX_NONE ? FString() : P.Left(I);
}

FString FPaths::ChangeExtension(const FString& Path, const FString& NewExtension)
{
	FString Base = GetBaseFilename(Path, false);
	if (NewExtension.IsEmpty()) return Base;
	// The new extension may come with or without its dot; an empty one just removes the old.
	return Base + (NewExtension[0] == '.' ? NewExtension : "." + NewExtension);
}

bool FPaths::FileExists(const FString& Path)
{
	std::error_code Ec;
	// With an error code the call reports failure as false instead of throwing.
	return std::filesystem::is_regular_file(std::filesystem::path(*Path), Ec);
}

bool FPaths::DirectoryExists(const FString& Path)
{
	std::error_code Ec;
	return std::filesystem::is_directory(std::filesystem::path(*Path), Ec);
}

void FPaths::NormalizeFilename(FString& Path)
{
	Path.ReplaceInline("\\", "/");
}

// Strips trailing slashes but stops at one character, so the root "/" survives.
void FPaths::NormalizeDirectoryName(FString& Path)
{
	NormalizeFilename(Path);
	while (Path.Len() > 1 && Path[Path.Len() - 1] == '/') Path = Path.LeftChop(1);
}

bool FPaths::IsRelative(const FString& Path)
{
	// Only a leading slash or backslash makes a path absolute; an empty path counts as relative.
	return Path.IsEmpty() || (Path[0] != '/' && Path[0] != '\\');
}

// Resolves "." and ".." on the text alone: "/a/./b/../c/" becomes "/a/c/". Path is written only on
// success, so a false result leaves it as it was.
bool FPaths::CollapseRelativeDirectories(FString& Path)
{
	FString P = Path;
	NormalizeFilename(P);
	const bool bAbsolute = !P.IsEmpty() && P[0] == '/';
	// Remembered here because splitting drops empty parts, and the trailing slash with them.
	const bool bTrailing = P.Len() > 1 && P[P.Len() - 1] == '/';
	TArray<FString> Parts, Out;
	P.ParseIntoArray(Parts, "/", true);
	for (const FString& Part : Parts)
	{
		if (Part == ".") continue;
		if (Part == "..")
		{
			// A ".." with nothing left to remove would climb above the start of the path, as in
			// "a/../../b".
			if (Out.IsEmpty()) return false;
			Out.Pop();
			continue;
		}
		Out.Add(Part);
	}
	FString R = (bAbsolute ? "/" : "") + FString::Join(Out, "/");
	// With no parts left, an absolute path is already "/" and must not become "//".
	if (bTrailing && !Out.IsEmpty()) R += '/';
	Path = R;
	return true;
}

FString FPaths::ConvertRelativePathToFull(const FString& Path)
{
	std::error_code Ec;
	return ConvertRelativePathToFull(FString(std::filesystem::current_path(Ec).string()), Path);
}

FString FPaths::ConvertRelativePathToFull(const FString& BasePath, const FString& Path)
{
	FString P = Path;
	NormalizeFilename(P);
	if (IsRelative(P))
	{
		FString Base = BasePath;
		NormalizeFilename(Base);
		P = Combine(Base, P);
	}
	FString Collapsed = P;
	// If the path cannot be collapsed, the joined form is returned with its ".." parts still in
	// it.
	return CollapseRelativeDirectories(Collapsed) ? Collapsed : P;
}

bool FPaths::IsUnderDirectory(const FString& Path, const FString& Dir)
{
	FString P = Path, D = Dir;
	NormalizeFilename(P);
	NormalizeFilename(D);
	std::error_code Ec;
	const FString Cwd(std::filesystem::current_path(Ec).string());
	if (IsRelative(P)) P = Combine(Cwd, P);
	if (IsRelative(D)) D = Combine(Cwd, D);
	// A path that climbs above its start cannot be placed, so it counts as outside.
	if (!CollapseRelativeDirectories(P) || !CollapseRelativeDirectories(D)) return false;
	NormalizeDirectoryName(P);
	NormalizeDirectoryName(D);
	// The root needs its own case, since the prefix below would be "//".
	if (D == "/") return true;
	// The added slash keeps "/a/bc" from counting as under "/a/b". A directory counts as under
	// itself.
	return P == D || (P.StartsWith(D + "/", ESearchCase::CaseSensitive));
}
