#pragma once
#include "ShaderCore.h"
#include <atomic>

// Compiles HLSL entry points to SPIR-V with the glslang library, reflects their
// bindings, and keeps the results in an on-disk cache. Compile may be called
// from any number of threads at once.
//
// Cache: one file per compiled permutation in CacheDirectory, named
// "<ProjectName>-<key>.spvcache". The key hashes the compiler version, the
// stage, the entry point, the defines and every source file the preprocessor
// read (path and contents), so an edit to any included file misses.
class FShaderCompiler
{
public:
	// An empty CacheDirectory disables the cache.
	explicit FShaderCompiler(const FString& InCacheDirectory = FString(), const FString& InProjectName = FString("Project"));

	// The compiler of the running program, made on first use with the project's
	// cache: FPaths::ProjectSavedDir()/ShaderCache/, files named after
	// FApp::GetProjectName().
	static FShaderCompiler& Get();
	// Replaces it (a new start, for tests), after the outstanding compile jobs finish.
	static void Set(TUniquePtr<FShaderCompiler> Compiler);
	static FString GetDefaultCacheDirectory();

	// Never throws or crashes on bad sources: errors are logged with file and
	// line, listed in OutOutput.Errors, and bSucceeded stays false.
	bool Compile(const FShaderCompilerInput& Input, FShaderCompilerOutput& OutOutput) const;

	// A string naming the compiler and the options that shape its output.
	static const char* GetCompilerVersion();

	const FString& GetCacheDirectory() const { return CacheDirectory; }
	int32 GetNumCompiled() const { return NumCompiled.load(); }
	int32 GetNumCacheHits() const { return NumCacheHits.load(); }

private:
	bool LoadFromCache(const FString& Path, FShaderCompilerOutput& Output) const;
	void SaveToCache(const FString& Path, const FShaderCompilerOutput& Output) const;

	FString CacheDirectory;
	FString ProjectName;
	mutable std::atomic<int32> NumCompiled{0};
	mutable std::atomic<int32> NumCacheHits{0};
};
