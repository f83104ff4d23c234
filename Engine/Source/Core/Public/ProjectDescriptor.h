/*
 * Carries a project's settings with its module and plug-in lists, filled through Load or Read,
 * which report failure by return value and reason string.
 */
#pragma once
#include "Containers/Array.h"
#include "Containers/String.h"
#include "ModuleDescriptor.h"

// The contents of a .uproject file.
struct FProjectDescriptor
{
	int32 FileVersion = 3;
	FString EngineAssociation;
	FString Category;
	FString Description;
	TArray<FModuleDescriptor> Modules;
	TArray<FPluginReferenceDescriptor> Plugins;

	// As FPluginDescriptor::Load.
	bool Load(const FString& FileName, FString& OutFailReason);
	bool Read(const FString& Text, const FString& SourceName, FString& OutFailReason);
};
