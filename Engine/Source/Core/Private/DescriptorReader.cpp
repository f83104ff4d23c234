/*
 * Turns descriptor text into a JSON root and its lists of modules and plug-in references. Text
 * that is not a JSON object fails as a whole, while a bad list entry is logged and skipped so that
 * the others still load. The Get functions treat a field of the wrong type like a missing one and
 * return the default.
 */
#include "DescriptorReader.h"
#include "Logging/LogMacros.h"
#include "Misc/FileHelper.h"

using nlohmann::json;

FString DescriptorReader::GetString(const json& Root, const char* Field, const FString& Default)
{
	auto It = Root.find(Field);
	return It != Root.end() && It->is_string() ? FString(It->get<std::string>()) : Default;
}

int32 DescriptorReader::GetInt(const json& Root, const char* Field, int32 Default)
{
	auto It = Root.find(Field);
	// A number written as 5.0 is not an integer to the JSON library, so it gives the default.
	return It != Root.end() && It->is_number_integer() ? It->get<int32>() : Default;
}

bool DescriptorReader::GetBool(const json& Root, const char* Field, bool Default)
{
	auto It = Root.find(Field);
	return It != Root.end() && It->is_boolean() ? It->get<bool>() : Default;
}

namespace
{
// Calls Read(Entry, Index, Name) for each entry of the named list that has a name.
template <typename F>
void ForEachNamedEntry(const json& Root, const char* ListName, const FString& SourceName, F Read)
{
	auto List = Root.find(ListName);
	// A missing list is normal and passes silently; one of the wrong type is logged.
	if (List == Root.end()) return;
	if (!List->is_array())
	{
		UE_LOG(LogPluginManager, Error, "%s: \"%s\" is not a list; nothing read from it", *SourceName, ListName);
		return;
	}
	for (size_t I = 0; I < List->size(); ++I)
	{
		const json& Entry = (*List)[I];
		// An entry that is not an object gets an empty name and is skipped like a nameless one.
		const FString Name = Entry.is_object() ? DescriptorReader::GetString(Entry, "Name") : FString();
		if (Name.IsEmpty())
		{
			UE_LOG(LogPluginManager, Error, "%s: %s[%zu] has no name; skipped", *SourceName, ListName, I);
			continue;
		}
		Read(Entry, I, Name);
	}
}
}

bool DescriptorReader::Parse(const FString& Text, const FString& SourceName, json& OutRoot, TArray<FModuleDescriptor>& OutModules,
                             TArray<FPluginReferenceDescriptor>& OutPlugins, FString& OutFailReason)
{
	try
	{
		OutRoot = json::parse(Text.ToStdString());
	}
	catch (const json::parse_error& E)
	{
		OutFailReason = FString::Printf("%s: not valid JSON at byte %zu: %s", *SourceName, (size_t)E.byte, E.what());
		return false;
	}
	if (!OutRoot.is_object())
	{
		OutFailReason = FString::Printf("%s: the descriptor is not a JSON object", *SourceName);
		return false;
	}

	// The lists are cleared only once the root is known to be an object, so a failed parse leaves
	// their old contents.
	OutModules.Reset();
	ForEachNamedEntry(OutRoot, "Modules", SourceName, [&](const json& Entry, size_t I, const FString& Name) {
		FModuleDescriptor M;
		M.Name = FName(*Name);
		// A missing type means Runtime, but an unknown one drops the module: FromString signals it
		// with Max.
		const FString Type = GetString(Entry, "Type", "Runtime");
		const FString Phase = GetString(Entry, "LoadingPhase", "Default");
		M.Type = EHostType::FromString(Type);
		M.LoadingPhase = ELoadingPhase::FromString(Phase);
		if (M.Type == EHostType::Max)
			UE_LOG(LogPluginManager, Error, "%s: Modules[%zu] '%s' has unknown type '%s'; skipped", *SourceName, I, *Name, *Type);
		else if (M.LoadingPhase == ELoadingPhase::Max)
			UE_LOG(LogPluginManager, Error, "%s: Modules[%zu] '%s' has unknown loading phase '%s'; skipped", *SourceName, I, *Name, *Phase);
		else
			OutModules.Add(M);
	});
	OutPlugins.Reset();
	ForEachNamedEntry(OutRoot, "Plugins", SourceName, [&](const json& Entry, size_t, const FString& Name) {
		// Listing a plug-in enables it unless the entry says otherwise.
		OutPlugins.Add(FPluginReferenceDescriptor{Name, GetBool(Entry, "Enabled", true)});
	});
	return true;
}

bool DescriptorReader::LoadText(const FString& FileName, FString& OutText, FString& OutFailReason)
{
	if (FFileHelper::LoadFileToString(OutText, *FileName)) return true;
	OutFailReason = FString::Printf("%s: cannot be read", *FileName);
	return false;
}
