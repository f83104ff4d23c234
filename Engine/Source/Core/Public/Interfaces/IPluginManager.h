#pragma once
#include "Containers/Array.h"
#include "Containers/String.h"
#include "ModuleDescriptor.h"
#include "PluginDescriptor.h"
#include "ProjectDescriptor.h"
#include "Templates/SharedPointer.h"

// One plug-in found under the project's Plugins folder. Folders have no trailing '/'.
class IPlugin
{
public:
	virtual ~IPlugin() = default;
	virtual const FString& GetName() const = 0;
	virtual const FString& GetFriendlyName() const = 0;
	virtual const FString& GetDescriptorFileName() const = 0;
	virtual FString GetBaseDir() const = 0;
	virtual FString GetContentDir() const = 0;
	// The content mount point, "/<Name>/".
	virtual FString GetMountedAssetPath() const = 0;
	virtual bool IsEnabled() const = 0;
	virtual bool CanContainContent() const = 0;
	virtual const FPluginDescriptor& GetDescriptor() const = 0;
};

// The project descriptor and its plug-ins. Plug-ins that descriptors name but
// that have no folder here are parts of the layer itself ("built in").
class IPluginManager
{
public:
	virtual ~IPluginManager() = default;
	static IPluginManager& Get();

	// Reads the project descriptor at FPaths::GetProjectFilePath() and the
	// descriptors of Plugins/*/*.uplugin beside it; decides which are enabled.
	// Runs by itself on the first query.
	virtual void RefreshPluginsList() = 0;

	virtual TSharedPtr<IPlugin> FindPlugin(const FString& Name) = 0;
	// Dependencies come before the plug-ins that name them.
	virtual TArray<TSharedRef<IPlugin>> GetEnabledPlugins() = 0;
	virtual TArray<TSharedRef<IPlugin>> GetEnabledPluginsWithContent() = 0;
	virtual TArray<TSharedRef<IPlugin>> GetDiscoveredPlugins() = 0;
	virtual bool IsBuiltInPlugin(const FString& Name) = 0;
	// Null when the project descriptor is missing or malformed.
	virtual const FProjectDescriptor* GetProjectDescriptor() = 0;
	virtual FString GetProjectFileName() = 0;
	virtual bool LoadModulesForEnabledPlugins(ELoadingPhase::Type Phase) = 0;
};
