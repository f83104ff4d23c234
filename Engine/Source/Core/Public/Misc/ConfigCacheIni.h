#pragma once
#include "Containers/Array.h"
#include "Containers/String.h"
#include "Misc/ConfigFile.h"

// The loaded configurations by name ("Engine", "Game", "Input").
class FConfigCacheIni
{
public:
	// Loads the hierarchy of every global configuration from the FPaths
	// folders into GConfig, replacing what it held.
	static void InitializeConfigSystem();

	// Base<Name>.ini from the engine folder, then Default<Name>.ini from the
	// project folder, into one configuration named Name. Missing files are fine.
	FConfigFile& LoadHierarchy(const FString& Name, const FString& EngineConfigDir, const FString& ProjectConfigDir);

	FConfigFile* FindConfigFile(const FString& Filename);
	const FConfigFile* FindConfigFile(const FString& Filename) const;
	FConfigFile& FindOrAddConfigFile(const FString& Filename);
	void GetConfigFilenames(TArray<FString>& OutFilenames) const;
	void Reset();

	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& OutValue, const FString& Filename) const;
	bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& OutValue, const FString& Filename) const;
	bool GetFloat(const TCHAR* Section, const TCHAR* Key, float& OutValue, const FString& Filename) const;
	bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& OutValue, const FString& Filename) const;
	bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& OutValue, const FString& Filename) const;
	int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& OutValues, const FString& Filename) const;
	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);

	// The section as "Key=Value" lines, one per value, keys in order.
	bool GetSection(const TCHAR* Section, TArray<FString>& OutLines, const FString& Filename) const;
	// Keys of the section that hold values, in order.
	bool GetSectionKeys(const TCHAR* Section, TArray<FString>& OutKeys, const FString& Filename) const;
	bool DoesSectionExist(const TCHAR* Section, const FString& Filename) const;
	// The section itself, for loading objects' configured properties.
	const FConfigSection* FindSection(const TCHAR* Section, const FString& Filename) const;

private:
	struct FNamedFile
	{
		FString Name;
		FConfigFile File;
	};
	TArray<TUniquePtr<FNamedFile>> Files;
};

// Never null; empty until InitializeConfigSystem.
extern FConfigCacheIni* GConfig;
extern FString GEngineIni;
extern FString GGameIni;
extern FString GInputIni;
