#pragma once
#include "RHIDefinitions.h"
#include "ShaderReflection.h"
#include <map>

// Inputs and outputs of shader compilation, and the virtual shader
// directories that source paths and #include resolve through.

// Maps a virtual shader directory ("/Plugin/Foo") to a real directory. "/Engine"
// maps to the layer's Engine/Shaders from the start. Refuses, with a logged error,
// a virtual directory that does not start with '/', holds "..", is already mapped,
// or a real directory that does not exist. Thread-safe.
RENDERCORE_API bool AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory);
// Removes a mapping added above (tests use it); "/Engine" stays.
RENDERCORE_API void RemoveShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory);
// The real file of a virtual path, or false with the reason. Refuses "..",
// empty components, paths not starting with '/' and unknown mount points, and
// files that resolve (through links) outside their mapped directory.
RENDERCORE_API bool GetShaderSourceFilePath(const FString& VirtualFilePath, FString& OutRealPath, FString* OutError = nullptr);

// Defines of one permutation, in a fixed order so that they hash the same.
class FShaderCompilerEnvironment
{
public:
	void SetDefine(const FString& Name, const FString& Value) { Defines[Name.ToStdString()] = Value.ToStdString(); }
	void SetDefine(const FString& Name, int32 Value) { Defines[Name.ToStdString()] = std::to_string(Value); }
	void SetDefine(const FString& Name, bool bValue) { SetDefine(Name, bValue ? 1 : 0); }
	const std::map<std::string, std::string>& GetDefines() const { return Defines; }

private:
	std::map<std::string, std::string> Defines;
};

struct FShaderCompilerInput
{
	FString VirtualSourceFilePath; // "/Engine/Private/Foo.usf"
	FString EntryPointName;
	EShaderFrequency Frequency = SF_Compute;
	FShaderCompilerEnvironment Environment;
	FString DebugName;             // for log lines; the path and entry point when empty
};

struct FShaderCompilerError
{
	FString VirtualFilePath;  // empty when the compiler gave no location
	FString RealFilePath;
	int32 Line = 0;
	FString Message;
	FString GetErrorString() const;
};

struct FShaderCompilerOutput
{
	bool bSucceeded = false;
	bool bCacheHit = false;
	EShaderFrequency Frequency = SF_Compute;
	FString EntryPointName;
	TArray<uint32> Code;                   // SPIR-V words
	FShaderReflection Reflection;
	TArray<FShaderCompilerError> Errors;
	TArray<FString> FilesRead;             // virtual paths, the main file first
	uint64 Hash[2] = {0, 0};               // the cache key
};
