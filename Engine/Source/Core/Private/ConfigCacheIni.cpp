/*
 * Holds a set of named configurations, each merged from an engine base file and a project default
 * file, and answers lookups by configuration name, section and key. Reads go through
 * FindConfigFile and give false, zero or null for an unknown name, while LoadHierarchy and
 * SetString create the configuration they are given. The standard three hold no file values until
 * InitializeConfigSystem has run.
 */
#include "Misc/ConfigCacheIni.h"
#include "Logging/LogMacros.h"
#include "Misc/Paths.h"

// Kept for the whole process: static destructors may still read it.
FConfigCacheIni* GConfig = new FConfigCacheIni;
// These are lookup names as well as the stem of the ini file names; they are not paths.
FString GEngineIni = "Engine";
FString GGameIni = "Game";
FString GInputIni = "Input";

void FConfigCacheIni::InitializeConfigSystem()
{
	// This destroys every configuration, including values set at run time, so pointers obtained
	// earlier from FindConfigFile or FindSection no longer hold.
	GConfig->Reset();
	for (const FString* Name : {&GEngineIni, &GGameIni, &GInputIni})
		GConfig->LoadHierarchy(*Name, FPaths::EngineConfigDir(), FPaths::ProjectConfigDir());
}

FConfigFile& FConfigCacheIni::LoadHierarchy(const FString& Name, const FString& EngineConfigDir, const FString& ProjectConfigDir)
{
	FConfigFile& File = FindOrAddConfigFile(Name);
	// Starting from an empty file keeps a repeated load from stacking "+" and "." lines on the old
	// values. The object is assigned in place, so references to the file itself stay valid, but
	// pointers to its sections do not.
	File = FConfigFile();
	// The order sets the precedence. For "Engine", BaseEngine.ini is read first and
	// DefaultEngine.ini is merged over it, so a plain key in the project file replaces the
	// engine's value and a "+" key extends its list.
	for (const FString& Path : {FPaths::Combine(EngineConfigDir, "Base" + Name + ".ini"),
	                           FPaths::Combine(ProjectConfigDir, "Default" + Name + ".ini")})
	{
		// A file that cannot be read is no error; the other layer still applies.
		if (File.Read(Path)) UE_LOG(LogConfig, Log, "Loaded %s", *Path);
		else UE_LOG(LogConfig, Verbose, "No %s", *Path);
	}
	return File;
}

FConfigFile* FConfigCacheIni::FindConfigFile(const FString& Filename)
{
	return const_cast<FConfigFile*>(static_cast<const FConfigCacheIni*>(this)->FindConfigFile(Filename));
}

const FConfigFile* FConfigCacheIni::FindConfigFile(const FString& Filename) const
{
	// Names match without regard to case, so "engine" finds "Engine".
	for (const TUniquePtr<FNamedFile>& F : Files)
		if (F->Name.Equals(Filename, ESearchCase::IgnoreCase)) return &F->File;
	return nullptr;
}

FConfigFile& FConfigCacheIni::FindOrAddConfigFile(const FString& Filename)
{
	if (FConfigFile* F = FindConfigFile(Filename)) return *F;
	// Each configuration has its own allocation, so references returned earlier survive growth of
	// the array.
	Files.Add(MakeUnique<FNamedFile>());
	Files.Last()->Name = Filename;
	return Files.Last()->File;
}

void FConfigCacheIni::GetConfigFilenames(TArray<FString>& OutFilenames) const
{
	OutFilenames.Reset();
	for (const TUniquePtr<FNamedFile>& F : Files) OutFilenames.Add(F->Name);
}

void FConfigCacheIni::Reset() { Files.Empty(); }

namespace
{
// Reads through the named configuration's getter; false when there is no such configuration.
template <typename T>
bool ReadFrom(const FConfigFile* File, bool (FConfigFile::*Getter)(const FString&, const FString&, T&) const,
              const TCHAR* Section, const TCHAR* Key, T& OutValue)
{
	// Without a configuration the getter is not called and OutValue keeps what the caller put
	// there, such as a default.
	return File && (File->*Getter)(Section, Key, OutValue);
}
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& OutValue, const FString& Filename) const
{
	return ReadFrom(FindConfigFile(Filename), &FConfigFile::GetString, Section, Key, OutValue);
}

bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& OutValue, const FString& Filename) const
{
	return ReadFrom(FindConfigFile(Filename), &FConfigFile::GetInt, Section, Key, OutValue);
}

bool FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, float& OutValue, const FString& Filename) const
{
	return ReadFrom(FindConfigFile(Filename), &FConfigFile::GetFloat, Section, Key, OutValue);
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& OutValue, const FString& Filename) const
{
	return ReadFrom(FindConfigFile(Filename), &FConfigFile::GetDouble, Section, Key, OutValue);
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& OutValue, const FString& Filename) const
{
	return ReadFrom(FindConfigFile(Filename), &FConfigFile::GetBool, Section, Key, OutValue);
}

int32 FConfigCacheIni::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& OutValues, const FString& Filename) const
{
	// Cleared here as well, because an unknown configuration never reaches the file's own
	// GetArray.
	OutValues.Reset();
	const FConfigFile* F = FindConfigFile(Filename);
	return F ? F->GetArray(Section, Key, OutValues) : 0;
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
	// Changes the configuration in memory only, and replaces all values the key had with this one.
	FindOrAddConfigFile(Filename).SetString(Section, Key, Value);
}

const FConfigSection* FConfigCacheIni::FindSection(const TCHAR* Section, const FString& Filename) const
{
	const FConfigFile* F = FindConfigFile(Filename);
	return F ? F->FindSection(Section) : nullptr;
}

bool FConfigCacheIni::GetSection(const TCHAR* Section, TArray<FString>& OutLines, const FString& Filename) const
{
	OutLines.Reset();
	const FConfigSection* S = FindSection(Section, Filename);
	if (!S) return false;
	// A key with three values gives three "Key=Value" lines; a cleared key gives none.
	for (const FConfigEntry& E : S->GetEntries())
		for (const FString& V : E.Values) OutLines.Add(E.Key.ToString() + "=" + V);
	return true;
}

bool FConfigCacheIni::GetSectionKeys(const TCHAR* Section, TArray<FString>& OutKeys, const FString& Filename) const
{
	OutKeys.Reset();
	const FConfigSection* S = FindSection(Section, Filename);
	if (!S) return false;
	TArray<FName> Keys;
	// Keys whose values were all removed are left out, so the result can be true with an empty
	// list.
	S->GetKeys(Keys);
	for (FName K : Keys) OutKeys.Add(K.ToString());
	return true;
}

bool FConfigCacheIni::DoesSectionExist(const TCHAR* Section, const FString& Filename) const
{
	// A header without any keys below it is enough for a section to exist.
	return FindSection(Section, Filename) != nullptr;
}
