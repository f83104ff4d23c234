#pragma once
#include "HAL/Platform.h"
#include "Containers/String.h"
#include <initializer_list>

// Directories of the project and the engine layer, and path text helpers.
// Directory answers end with '/'.
class FPaths
{
public:
	// Set once at start: the project descriptor's path (made absolute).
	static void SetProjectFilePath(const FString& Path);
	static FString GetProjectFilePath();
	// Until set, the descriptor named after the project in the source tree.
	static FString ProjectDir();
	static FString ProjectConfigDir();
	static FString ProjectContentDir();
	static FString ProjectSavedDir();
	static FString ProjectLogDir();
	static FString ProjectPluginsDir();

	// The layer's own folder: ProjectDir()/Engine/ unless set.
	static void SetEngineDir(const FString& Dir);
	static FString EngineDir();
	static FString EngineConfigDir();
	static FString EngineContentDir();
	static FString EngineShadersDir();

	template <typename... T>
	static FString Combine(const T&... Parts) { return CombineList({FString(Parts)...}); }
	static FString CombineList(std::initializer_list<FString> Parts);

	static FString GetCleanFilename(const FString& Path);
	static FString GetBaseFilename(const FString& Path, bool bRemovePath = true);
	static FString GetExtension(const FString& Path, bool bIncludeDot = false);
	static FString GetPath(const FString& Path);
	static FString ChangeExtension(const FString& Path, const FString& NewExtension);

	static bool FileExists(const FString& Path);
	static bool DirectoryExists(const FString& Path);

	static void NormalizeFilename(FString& Path);
	static void NormalizeDirectoryName(FString& Path);
	static bool IsRelative(const FString& Path);
	// Resolves "." and ".." lexically; false when ".." climbs above the start.
	static bool CollapseRelativeDirectories(FString& Path);
	static FString ConvertRelativePathToFull(const FString& Path);
	static FString ConvertRelativePathToFull(const FString& BasePath, const FString& Path);
	// True when Path, made absolute and collapsed, is Dir or lies below it.
	static bool IsUnderDirectory(const FString& Path, const FString& Dir);
};
