#pragma once
#include "Containers/Array.h"
#include "Containers/String.h"
#include "ModuleDescriptor.h"

// The contents of a .uplugin file.
struct FPluginDescriptor
{
	int32 FileVersion = 3;
	int32 Version = 1;
	FString VersionName;
	FString FriendlyName;
	FString Description;
	bool bCanContainContent = false;
	bool bEnabledByDefault = true;
	TArray<FModuleDescriptor> Modules;
	TArray<FPluginReferenceDescriptor> Plugins;

	// False, with the reason (file and position), when the file cannot be read
	// or is not a descriptor. A bad entry of a list is logged and left out.
	bool Load(const FString& FileName, FString& OutFailReason);
	bool Read(const FString& Text, const FString& SourceName, FString& OutFailReason);
};
