/*
 * Keeps a process-wide table from virtual shader directories to real ones and turns a virtual file
 * path into a real path. The table starts with /Engine; adding, removing and lookup share one
 * mutex. A lookup checks the path's form, picks the longest matching directory and then confirms
 * that the resolved file still lies under it.
 */
#include "ShaderCore.h"
#include <filesystem>
#include <mutex>

namespace
{
struct FMappings
{
	std::mutex Mutex;
	TMap<FString, FString> VirtualToReal;
	FMappings()
	{
		std::error_code Ec;
		const std::filesystem::path Engine = std::filesystem::weakly_canonical(std::filesystem::path(BF_SOURCE_ROOT) / "Engine" / "Shaders", Ec);
		VirtualToReal.Add("/Engine", FString(Engine.string()));
	}
};

FMappings& Mappings()
{
	static FMappings* M = new FMappings; // lives through static destruction, like the log
	return *M;
}

bool HasBadComponent(const FString& Path, FString& OutWhy)
{
	TArray<FString> Parts;
	Path.ParseIntoArray(Parts, "/", false);
	// Starts at 1 because the leading slash yields an empty first part: "/Engine/A" splits into
	// "", "Engine" and "A".
	for (int32 I = 1; I < Parts.Num(); ++I)
	{
		if (Parts[I] == "..") { OutWhy = "'..' is not allowed"; return true; }
		if (Parts[I] == ".") { OutWhy = "'.' is not allowed"; return true; }
		if (Parts[I].IsEmpty()) { OutWhy = "empty path component"; return true; }
	}
	if (Path.Contains("\\")) { OutWhy = "backslashes are not allowed"; return true; }
	return false;
}
}

bool AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory)
{
	FString Why;
	if (!VirtualShaderDirectory.StartsWith("/") || VirtualShaderDirectory.Len() < 2 || VirtualShaderDirectory.EndsWith("/")
		|| HasBadComponent(VirtualShaderDirectory, Why))
	{
		UE_LOG(LogShaderCompilers, Error, "Shader directory mapping '%s' refused: a virtual directory is '/Name[/Sub]' %s",
		       *VirtualShaderDirectory, *Why);
		return false;
	}
	std::error_code Ec;
	const std::filesystem::path Real(*RealShaderDirectory);
	if (!Real.is_absolute() || !std::filesystem::is_directory(Real, Ec))
	{
		UE_LOG(LogShaderCompilers, Error, "Shader directory mapping '%s' refused: '%s' is not an existing absolute directory",
		       *VirtualShaderDirectory, *RealShaderDirectory);
		return false;
	}
	FMappings& M = Mappings();
	std::lock_guard Lock(M.Mutex);
	if (M.VirtualToReal.Contains(VirtualShaderDirectory))
	{
		UE_LOG(LogShaderCompilers, Error, "Shader directory mapping '%s' refused: it is already mapped to '%s'", *VirtualShaderDirectory,
		       **M.VirtualToReal.Find(VirtualShaderDirectory));
		return false;
	}
	// Stored in canonical form because GetShaderSourceFilePath compares it as text with a
	// canonical file path.
	M.VirtualToReal.Add(VirtualShaderDirectory, FString(std::filesystem::weakly_canonical(Real, Ec).string()));
	return true;
}

void RemoveShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory)
{
	// The built-in mapping stays for the life of the process.
	if (VirtualShaderDirectory == "/Engine") return;
	FMappings& M = Mappings();
	std::lock_guard Lock(M.Mutex);
	M.VirtualToReal.Remove(VirtualShaderDirectory);
}

bool GetShaderSourceFilePath(const FString& VirtualFilePath, FString& OutRealPath, FString* OutError)
{
	auto Fail = [&](const FString& Why)
	{
		if (OutError) *OutError = Why;
		return false;
	};
	if (!VirtualFilePath.StartsWith("/")) return Fail("a shader path starts with a virtual directory such as /Engine");
	FString Why;
	if (HasBadComponent(VirtualFilePath, Why)) return Fail(Why);

	FString Mount, Real;
	{
		// The longest mapped directory that prefixes the path.
		FMappings& M = Mappings();
		std::lock_guard Lock(M.Mutex);
		for (const auto& [Virtual, RealDir] : M.VirtualToReal)
		{
			// The slash check stops "/Engine" from matching "/Engine2/A.usf", and the length check
			// lets "/Engine/Sub" win over "/Engine" whatever the map order.
			if (VirtualFilePath.Len() > Virtual.Len() && VirtualFilePath.StartsWith(Virtual, ESearchCase::CaseSensitive)
				&& VirtualFilePath[Virtual.Len()] == '/' && Virtual.Len() > Mount.Len())
			{
				Mount = Virtual;
				Real = RealDir;
			}
		}
	}
	if (Mount.IsEmpty()) return Fail("no shader directory is mapped for it");

	std::error_code Ec;
	const std::filesystem::path Root(*Real);
	// For "/Engine/Private/A.usf" the mount has 7 characters, so chopping 8 leaves
	// "Private/A.usf". The file need not exist for this to succeed.
	const std::filesystem::path File = std::filesystem::weakly_canonical(Root / std::string(*VirtualFilePath.RightChop(Mount.Len() + 1)), Ec);
	const std::string RootS = Root.string() + "/";
	// Canonicalising follows symbolic links, so a link can lead out of the root. The slash added
	// to RootS keeps "/x/Shaders2" from passing as "/x/Shaders".
	if (Ec || File.string().compare(0, RootS.size(), RootS) != 0) return Fail("it resolves outside its shader directory");
	OutRealPath = FString(File.string());
	return true;
}
