/*
 * Fills a plug-in descriptor from a file or from JSON text. Read has the shared parser check the
 * text and fill the module and plug-in lists, then takes the remaining fields one by one, some
 * with a fallback value. If parsing fails, those remaining fields keep their old values.
 */
#include "PluginDescriptor.h"
#include "DescriptorReader.h"

bool FPluginDescriptor::Load(const FString& FileName, FString& OutFailReason)
{
	return DescriptorReader::Load(*this, FileName, OutFailReason);
}

bool FPluginDescriptor::Read(const FString& Text, const FString& SourceName, FString& OutFailReason)
{
	nlohmann::json Root;
	if (!DescriptorReader::Parse(Text, SourceName, Root, Modules, Plugins, OutFailReason)) return false;
	using namespace DescriptorReader;
	FileVersion = GetInt(Root, "FileVersion", 3);
	Version = GetInt(Root, "Version", 1);
	VersionName = GetString(Root, "VersionName");
	FriendlyName = GetString(Root, "FriendlyName");
	Description = GetString(Root, "Description");
	bCanContainContent = GetBool(Root, "CanContainContent", false);
	// A descriptor that does not mention this key counts as enabled, which the plug-in manager
	// applies to plug-ins the project does not name.
	bEnabledByDefault = GetBool(Root, "EnabledByDefault", true);
	return true;
}
