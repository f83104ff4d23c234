#pragma once
#include "Containers/Array.h"
#include "Containers/String.h"
#include "ModuleDescriptor.h"
#include <nlohmann/json.hpp>

// Shared reading of the parts that project and plug-in descriptors have in common.
namespace DescriptorReader
{
	// Parses the text as a JSON object and reads its "Modules" and "Plugins"
	// lists; false with the reason and position when it is not a JSON object.
	bool Parse(const FString& Text, const FString& SourceName, nlohmann::json& OutRoot, TArray<FModuleDescriptor>& OutModules,
	           TArray<FPluginReferenceDescriptor>& OutPlugins, FString& OutFailReason);
	FString GetString(const nlohmann::json& Root, const char* Field, const FString& Default = FString());
	int32 GetInt(const nlohmann::json& Root, const char* Field, int32 Default);
	bool GetBool(const nlohmann::json& Root, const char* Field, bool Default);
	bool LoadText(const FString& FileName, FString& OutText, FString& OutFailReason);

	template <typename DescriptorType>
	bool Load(DescriptorType& Descriptor, const FString& FileName, FString& OutFailReason)
	{
		FString Text;
		return LoadText(FileName, Text, OutFailReason) && Descriptor.Read(Text, FileName, OutFailReason);
	}
}
