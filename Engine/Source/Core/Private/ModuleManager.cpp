/*
 * Creates, starts and shuts down the modules linked into the program. Registration records a name
 * and a factory in Linked; LoadModule runs the factory on the first request and puts the object in
 * Loaded, which owns it. Loaded is kept in the order in which start-ups finish, and
 * ShutdownAllModules works back from its end. The phase functions filter module descriptors and
 * pass the remaining names to LoadModule.
 */
#include "Modules/ModuleManager.h"
#include "Interfaces/IPluginManager.h"
#include "Logging/LogMacros.h"
#include "Misc/Paths.h"

FModuleManager& FModuleManager::Get()
{
	// Never destroyed: registrants of other objects may outlive any static order.
	static FModuleManager* Manager = new FModuleManager;
	return *Manager;
}

void FModuleManager::RegisterStaticallyLinkedModule(FName ModuleName, const FInitializeStaticallyLinkedModule& Initializer)
{
	if (FindLinked(ModuleName))
	{
		UE_LOG(LogModuleManager, Error, "Module '%s' is registered twice; the first registration is kept", *ModuleName.ToString());
		return;
	}
	Linked.Add(FLinked{ModuleName, Initializer});
}

const FModuleManager::FLinked* FModuleManager::FindLinked(FName ModuleName) const
{
	return Linked.FindByPredicate([ModuleName](const FLinked& L) { return L.Name == ModuleName; });
}

const FModuleManager::FLoaded* FModuleManager::FindLoaded(FName ModuleName) const
{
	return Loaded.FindByPredicate([ModuleName](const FLoaded& L) { return L.Name == ModuleName; });
}

bool FModuleManager::IsModuleLinked(FName ModuleName) const { return FindLinked(ModuleName) != nullptr; }

TArray<FName> FModuleManager::GetLinkedModuleNames() const
{
	TArray<FName> Names;
	for (const FLinked& L : Linked) Names.Add(L.Name);
	return Names;
}

IModuleInterface* FModuleManager::LoadModule(FName ModuleName)
{
	// This also answers for a module still inside StartupModule. Modules that load each other
	// therefore do not recurse, but one of them receives an object whose start-up has not
	// finished.
	if (const FLoaded* L = FindLoaded(ModuleName)) return L->Module.get();
	const FLinked* Link = FindLinked(ModuleName);
	if (!Link || !Link->Initializer.IsBound())
	{
		UE_LOG(LogModuleManager, Error, "Module '%s' is not linked into this program", *ModuleName.ToString());
		return nullptr;
	}
	// The factory returns a raw pointer whose ownership passes to the TUniquePtr in Loaded.
	IModuleInterface* Module = Link->Initializer.Execute();
	if (!Module)
	{
		UE_LOG(LogModuleManager, Error, "Module '%s' could not be created", *ModuleName.ToString());
		return nullptr;
	}
	// Listed before start-up so that a module loading itself again gets the same object.
	Loaded.Add(FLoaded{ModuleName, TUniquePtr<IModuleInterface>(Module), false});
	Module->StartupModule();
	// Modules it loaded while starting come before it, so they are shut down after it.
	const int32 Index = Loaded.IndexOfByPredicate([ModuleName](const FLoaded& L) { return L.Name == ModuleName; });
	if (Index != INDEX_NONE)
	{
		// If A loads B while starting, the list goes from A, B to B, A here, so A is shut down
		// while B is still running.
		FLoaded Entry = std::move(Loaded[Index]);
		// Set only after StartupModule has returned; shutdown skips the callbacks of an entry
		// without it.
		Entry.bStarted = true;
		Loaded.RemoveAt(Index);
		Loaded.Add(std::move(Entry));
	}
	UE_LOG(LogModuleManager, Log, "Loaded module %s", *ModuleName.ToString());
	return Module;
}

// For modules the caller cannot do without: a failed load stops at the check instead of returning
// null.
IModuleInterface& FModuleManager::LoadModuleChecked(FName ModuleName)
{
	IModuleInterface* M = LoadModule(ModuleName);
	checkf(M, "module %s could not be loaded", *ModuleName.ToString());
	return *M;
}

// Only looks; a module that is linked but not yet loaded gives null.
IModuleInterface* FModuleManager::GetModule(FName ModuleName) const
{
	const FLoaded* L = FindLoaded(ModuleName);
	return L ? L->Module.get() : nullptr;
}

bool FModuleManager::IsModuleLoaded(FName ModuleName) const { return FindLoaded(ModuleName) != nullptr; }

TArray<FName> FModuleManager::GetLoadedModules() const
{
	TArray<FName> Names;
	for (const FLoaded& L : Loaded) Names.Add(L.Name);
	return Names;
}

bool FModuleManager::LoadModules(const TArray<FModuleDescriptor>& Modules, ELoadingPhase::Type Phase, const FString& Owner)
{
	// One failed module does not stop the others; it only turns the result false.
	bool bAll = true;
	for (const FModuleDescriptor& M : Modules)
	{
		// Modules of another phase or of an unsuited host type are passed over silently and do not
		// count as failures.
		if (M.LoadingPhase != Phase || !M.IsLoadedInCurrentConfiguration()) continue;
		if (!LoadModule(M.Name))
		{
			UE_LOG(LogModuleManager, Error, "Module '%s' named by %s was not loaded; skipped", *M.Name.ToString(), *Owner);
			bAll = false;
		}
	}
	return bAll;
}

bool FModuleManager::LoadModulesForPhase(ELoadingPhase::Type Phase)
{
	IPluginManager& Plugins = IPluginManager::Get();
	bool bAll = true;
	// Plug-in modules load before the project's own, so project modules can rely on them. The &=
	// evaluates its right side even after a failure, so the remaining plug-ins still load.
	for (const TSharedRef<IPlugin>& P : Plugins.GetEnabledPlugins())
		bAll &= LoadModules(P->GetDescriptor().Modules, Phase, P->GetDescriptorFileName());
	if (const FProjectDescriptor* Project = Plugins.GetProjectDescriptor())
		bAll &= LoadModules(Project->Modules, Phase, Plugins.GetProjectFileName());
	return bAll;
}

void FModuleManager::ShutdownAllModules()
{
	while (!Loaded.IsEmpty())
	{
		// Taken off the list before its callbacks run, so lookups no longer find a module that is
		// shutting down. The loop tests the list afresh each time, so a module loaded during a
		// shutdown is shut down too. The object is destroyed when Last goes out of scope, after
		// both callbacks.
		FLoaded Last = std::move(Loaded.Last());
		Loaded.Pop();
		if (Last.bStarted)
		{
			Last.Module->PreUnloadCallback();
			Last.Module->ShutdownModule();
		}
		UE_LOG(LogModuleManager, Log, "Shut down module %s", *Last.Name.ToString());
	}
}
