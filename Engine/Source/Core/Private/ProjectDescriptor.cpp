/*
 * Fills a project descriptor from JSON text; a shared parser handles the root, Modules and
 * Plugins, and Read then takes the remaining fields from the parsed root.
 */
#include "ProjectDescriptor.h"
#include "DescriptorReader.h"

bool FProjectDescriptor::Load(const FString& FileName, FString& OutFailReason)
{
	return DescriptorReader::Load(*this, FileName, OutFailReason);
}

bool FProjectDescriptor::Read(const FString& Text, const FString& SourceName, FString& OutFailReason)
{
	nlohmann::json Root;
	// A failed parse returns before the four fields below are assigned.
	if (!DescriptorReader::Parse(Text, SourceName, Root, Modules, Plugins, OutFailReason)) return false;
	using namespace DescriptorReader;
	FileVersion = GetInt(Root, "FileVersion", 3);
	EngineAssociation = GetString(Root, "EngineAssociation");
	Category = GetString(Root, "Category");
	Description = GetString(Root, "Description");
	return true;
}
