/*
 * Finds the project's plug-ins, decides which are enabled and hands their modules to the module
 * manager. RefreshPluginsList builds all the state, on the first query or when called directly: it
 * loads the project descriptor, Discover reads the plug-in descriptors, and Enable follows
 * references depth first. Enabled therefore lists a plug-in after the dependencies it pulled in,
 * and modules load in that order. Plug-in names are looked up without regard to case.
 */
#include "Interfaces/IPluginManager.h"
#include "Logging/LogMacros.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include <algorithm>
#include <filesystem>

namespace
{
// One plug-in found on disk. After construction only bEnabled changes, and it is set by the
// manager's Enable.
class FPlugin : public IPlugin
{
public:
	FPlugin(const FString& InName, const FString& InFile, FPluginDescriptor&& InDescriptor)
		: Name(InName), DescriptorFile(InFile), Descriptor(std::move(InDescriptor))
	{
		// Reads the member, since InDescriptor has already been moved from.
		FriendlyName = Descriptor.FriendlyName.IsEmpty() ? Name : Descriptor.FriendlyName;
	}
	const FString& GetName() const override { return Name; }
	const FString& GetFriendlyName() const override { return FriendlyName; }
	const FString& GetDescriptorFileName() const override { return DescriptorFile; }
	FString GetBaseDir() const override { return FPaths::GetPath(DescriptorFile); }
	FString GetContentDir() const override { return FPaths::Combine(GetBaseDir(), "Content"); }
	FString GetMountedAssetPath() const override { return "/" + Name + "/"; }
	bool IsEnabled() const override { return bEnabled; }
	bool CanContainContent() const override { return Descriptor.bCanContainContent; }
	const FPluginDescriptor& GetDescriptor() const override { return Descriptor; }

	bool bEnabled = false;

private:
	FString Name;
	FString FriendlyName;
	FString DescriptorFile;
	FPluginDescriptor Descriptor;
};

// Discovered and Enabled share the same plug-in objects, Enabled being the part that is switched
// on. Queries go through Refresh first, so no caller has to prepare the manager.
class FPluginManager : public IPluginManager
{
public:
	void RefreshPluginsList() override;
	TSharedPtr<IPlugin> FindPlugin(const FString& Name) override
	{
		Refresh();
		// Finds disabled plug-ins as well, so callers that need an active one must check
		// IsEnabled.
		TSharedPtr<FPlugin> P = Find(Name);
		return P ? TSharedPtr<IPlugin>(P) : TSharedPtr<IPlugin>();
	}
	TArray<TSharedRef<IPlugin>> GetEnabledPlugins() override
	{
		Refresh();
		TArray<TSharedRef<IPlugin>> Out;
		// The caller gets its own list, which a later refresh does not change.
		for (const TSharedRef<FPlugin>& P : Enabled) Out.Add(P);
		return Out;
	}
	TArray<TSharedRef<IPlugin>> GetEnabledPluginsWithContent() override
	{
		TArray<TSharedRef<IPlugin>> Out = GetEnabledPlugins();
		Out.RemoveAll([](const TSharedRef<IPlugin>& P) { return !P->CanContainContent(); });
		return Out;
	}
	TArray<TSharedRef<IPlugin>> GetDiscoveredPlugins() override
	{
		Refresh();
		TArray<TSharedRef<IPlugin>> Out;
		for (const TSharedRef<FPlugin>& P : Discovered) Out.Add(P);
		return Out;
	}
	bool IsBuiltInPlugin(const FString& Name) override
	{
		Refresh();
		// Knows only names that an enabled reference has mentioned and that had no descriptor on
		// disk; other names give false.
		return BuiltIn.ContainsByPredicate([&](const FString& N) { return N.Equals(Name, ESearchCase::IgnoreCase); });
	}
	const FProjectDescriptor* GetProjectDescriptor() override
	{
		Refresh();
		// Points into the manager itself, so the next refresh replaces what the caller sees.
		return bProjectValid ? &Project : nullptr;
	}
	FString GetProjectFileName() override
	{
		Refresh();
		return ProjectFile;
	}
	bool LoadModulesForEnabledPlugins(ELoadingPhase::Type Phase) override
	{
		bool bAll = true;
		// Enabled order puts dependencies first. A failure in one plug-in still lets the rest
		// load.
		for (const TSharedRef<IPlugin>& P : GetEnabledPlugins())
			bAll &= FModuleManager::Get().LoadModules(P->GetDescriptor().Modules, Phase, P->GetDescriptorFileName());
		return bAll;
	}

private:
	void Refresh()
	{
		if (!bRefreshed) RefreshPluginsList();
	}
	TSharedPtr<FPlugin> Find(const FString& Name) const
	{
		for (const TSharedRef<FPlugin>& P : Discovered)
			if (P->GetName().Equals(Name, ESearchCase::IgnoreCase)) return P;
		return nullptr;
	}
	void Discover(const FString& PluginsDir);
	void Enable(const FPluginReferenceDescriptor& Ref, const FString& NamedBy, TArray<FString>& Visiting);

	bool bRefreshed = false;
	bool bProjectValid = false;
	FString ProjectFile;
	FProjectDescriptor Project;
	TArray<TSharedRef<FPlugin>> Discovered;
	TArray<TSharedRef<FPlugin>> Enabled;
	// Names that were referenced but not found on disk, each kept once.
	TArray<FString> BuiltIn;
	// Names the project switches off, which Enable also respects when another plug-in needs them.
	TArray<FString> Disabled;
};

void FPluginManager::Discover(const FString& PluginsDir)
{
	namespace fs = std::filesystem;
	std::error_code Ec;
	std::vector<fs::path> Files;
	// Looks exactly one level down, as in Plugins/Foo/Foo.uplugin. With the error code, a missing
	// plug-in folder gives an empty range instead of an exception.
	for (const fs::directory_entry& Dir : fs::directory_iterator(fs::path(*PluginsDir), Ec))
	{
		if (!Dir.is_directory(Ec)) continue;
		for (const fs::directory_entry& F : fs::directory_iterator(Dir.path(), Ec))
			if (F.is_regular_file(Ec) && F.path().extension() == ".uplugin") Files.push_back(F.path());
	}
	// Directory order is unspecified; sorting makes the load order, and which of two duplicates
	// wins, the same on each run.
	std::sort(Files.begin(), Files.end());
	for (const fs::path& F : Files)
	{
		const FString File(F.string());
		// The plug-in is named after its descriptor file, not after a field inside it.
		const FString Name = FPaths::GetBaseFilename(File);
		FPluginDescriptor Descriptor;
		FString Reason;
		// A descriptor that cannot be read costs only that plug-in; the scan goes on.
		if (!Descriptor.Load(File, Reason))
		{
			UE_LOG(LogPluginManager, Error, "Plug-in descriptor refused: %s", *Reason);
			continue;
		}
		if (Find(Name))
		{
			UE_LOG(LogPluginManager, Error, "Plug-in '%s' found twice; %s ignored", *Name, *File);
			continue;
		}
		Discovered.Add(MakeShared<FPlugin>(Name, File, std::move(Descriptor)));
	}
}

// Switches on the referenced plug-in after its dependencies. Visiting holds the names on the
// current chain of references, and NamedBy is used only for messages.
void FPluginManager::Enable(const FPluginReferenceDescriptor& Ref, const FString& NamedBy, TArray<FString>& Visiting)
{
	if (!Ref.bEnabled) return;
	TSharedPtr<FPlugin> P = Find(Ref.Name);
	if (!P)
	{
		// A name without a descriptor on disk is taken as built in, and is logged only the first
		// time.
		if (!BuiltIn.ContainsByPredicate([&](const FString& N) { return N.Equals(Ref.Name, ESearchCase::IgnoreCase); }))
		{
			BuiltIn.Add(Ref.Name);
			UE_LOG(LogPluginManager, Log, "Plug-in '%s' (named by %s) is built into the layer", *Ref.Name, *NamedBy);
		}
		return;
	}
	// Visiting breaks cycles: if A and B need each other, enabling A goes to B, whose reference
	// back to A returns here, so B is added first and then A.
	if (P->bEnabled || Visiting.Contains(P->GetName())) return;
	// Tested before the dependencies are followed, so a disabled plug-in pulls nothing in. The
	// plug-in that needed it is still enabled.
	if (Disabled.ContainsByPredicate([&](const FString& N) { return N.Equals(Ref.Name, ESearchCase::IgnoreCase); }))
	{
		UE_LOG(LogPluginManager, Warning, "Plug-in '%s' is needed by %s but the project disables it", *Ref.Name, *NamedBy);
		return;
	}
	Visiting.Add(P->GetName());
	for (const FPluginReferenceDescriptor& Dep : P->GetDescriptor().Plugins)
		Enable(Dep, P->GetDescriptorFileName(), Visiting);
	Visiting.Pop();
	P->bEnabled = true;
	// Added only after the loop over its dependencies, which is what gives Enabled its order.
	Enabled.Add(P.ToSharedRef());
}

void FPluginManager::RefreshPluginsList()
{
	// Set before the work, so a query made during the refresh would not start another one.
	bRefreshed = true;
	Discovered.Reset();
	Enabled.Reset();
	BuiltIn.Reset();
	Disabled.Reset();
	Project = FProjectDescriptor();
	ProjectFile = FPaths::GetProjectFilePath();

	FString Reason;
	bProjectValid = Project.Load(ProjectFile, Reason);
	if (!bProjectValid)
	{
		UE_LOG(LogPluginManager, Error, "Project descriptor refused: %s", *Reason);
		// Drops whatever the refused load may have filled in. Plug-ins found on disk can still be
		// enabled by default.
		Project = FProjectDescriptor();
	}
	Discover(FPaths::ProjectPluginsDir());

	// Collected in full before the first Enable call, so a switched-off entry counts wherever it
	// stands in the project's list.
	for (const FPluginReferenceDescriptor& Ref : Project.Plugins)
		if (!Ref.bEnabled) Disabled.Add(Ref.Name);
	TArray<FString> Visiting;
	for (const FPluginReferenceDescriptor& Ref : Project.Plugins) Enable(Ref, ProjectFile, Visiting);
	// Project plug-ins the project does not name are on unless they say otherwise.
	for (const TSharedRef<FPlugin>& P : TArray<TSharedRef<FPlugin>>(Discovered))
	{
		// Naming a plug-in settles the matter either way, so one the project switches off is not
		// turned back on by its own default.
		const bool bNamed = Project.Plugins.ContainsByPredicate(
			[&](const FPluginReferenceDescriptor& R) { return R.Name.Equals(P->GetName(), ESearchCase::IgnoreCase); });
		// A made-up reference sends the plug-in through the same dependency and cycle handling as
		// the named ones.
		if (!bNamed && P->GetDescriptor().bEnabledByDefault) Enable(FPluginReferenceDescriptor{P->GetName(), true}, P->GetDescriptorFileName(), Visiting);
	}
	for (const TSharedRef<FPlugin>& P : Enabled)
		UE_LOG(LogPluginManager, Log, "Plug-in '%s' enabled from %s", *P->GetName(), *P->GetBaseDir());
}
}

IPluginManager& IPluginManager::Get()
{
	// Created on first use and not deleted, so it stays usable while other static objects are
	// destroyed at exit.
	static FPluginManager* Manager = new FPluginManager;
	return *Manager;
}
