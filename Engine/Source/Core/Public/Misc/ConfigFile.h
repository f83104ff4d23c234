#pragma once
#include "Containers/Array.h"
#include "Containers/String.h"
#include "Misc/ConfigSection.h"
#include "Templates/SharedPointer.h"

// The sections of one configuration, built from one or more ini files applied
// in order. Section names compare without regard to case.
class FConfigFile
{
public:
	FConfigFile() = default;
	FConfigFile(FConfigFile&&) = default;
	FConfigFile& operator=(FConfigFile&&) = default;

	// Applies the file on top of what is loaded; false when it cannot be read.
	bool Read(const FString& Filename);
	// Applies ini text; SourceName names it in warnings. Returns the number of
	// malformed lines, each logged with its line number and skipped.
	int32 CombineFromBuffer(const FString& Text, const FString& SourceName);

	const FConfigSection* FindSection(const FString& Name) const;
	FConfigSection* FindSection(const FString& Name);
	FConfigSection& FindOrAddSection(const FString& Name);
	bool DoesSectionExist(const FString& Name) const { return FindSection(Name) != nullptr; }
	void GetSectionNames(TArray<FString>& OutNames) const;

	bool GetString(const FString& Section, const FString& Key, FString& OutValue) const;
	bool GetInt(const FString& Section, const FString& Key, int32& OutValue) const;
	bool GetFloat(const FString& Section, const FString& Key, float& OutValue) const;
	bool GetDouble(const FString& Section, const FString& Key, double& OutValue) const;
	bool GetBool(const FString& Section, const FString& Key, bool& OutValue) const;
	int32 GetArray(const FString& Section, const FString& Key, TArray<FString>& OutValues) const;
	void SetString(const FString& Section, const FString& Key, const FString& Value);

	// Files applied so far, in order.
	const TArray<FString>& GetSourceFiles() const { return SourceFiles; }

private:
	struct FNamedSection
	{
		FString Name;
		FConfigSection Section;
	};
	TArray<TUniquePtr<FNamedSection>> Sections;
	TArray<FString> SourceFiles;
};
