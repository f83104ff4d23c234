#pragma once
#include "Containers/Array.h"
#include "Templates/SharedPointer.h" // before Delegate.h, which uses it without including it
#include "Delegates/Delegate.h"
#include "ModuleDescriptor.h"
#include "Modules/ModuleInterface.h"
#include "UObject/NameTypes.h"

// The module object of a module without code of its own.
class FDefaultModuleImpl : public IModuleInterface
{
};

// The same for a game module.
class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	bool IsGameModule() const override { return true; }
};

DECLARE_DELEGATE_RetVal(IModuleInterface*, FInitializeStaticallyLinkedModule)

// The modules linked into the program, and the ones loaded. Game thread only,
// apart from the registrations made by static initialisation.
class FModuleManager
{
public:
	static FModuleManager& Get();

	void RegisterStaticallyLinkedModule(FName ModuleName, const FInitializeStaticallyLinkedModule& Initializer);
	bool IsModuleLinked(FName ModuleName) const;
	TArray<FName> GetLinkedModuleNames() const;

	// Creates and starts the module the first time; later calls return the same
	// object. Null, with an error logged, when no module of that name is linked.
	IModuleInterface* LoadModule(FName ModuleName);
	IModuleInterface& LoadModuleChecked(FName ModuleName);
	IModuleInterface* GetModule(FName ModuleName) const;
	bool IsModuleLoaded(FName ModuleName) const;
	// In the order they were loaded.
	TArray<FName> GetLoadedModules() const;

	// Every module that the enabled plug-ins' descriptors (in plug-in order),
	// then the project descriptor, name for this phase, in descriptor order.
	// Returns false when a named module could not be loaded (logged, skipped).
	bool LoadModulesForPhase(ELoadingPhase::Type Phase);
	bool LoadModules(const TArray<FModuleDescriptor>& Modules, ELoadingPhase::Type Phase, const FString& Owner);

	// Shuts down and destroys the loaded modules, last loaded first.
	void ShutdownAllModules();

	template <typename T> static T& LoadModuleChecked(FName ModuleName) { return static_cast<T&>(Get().LoadModuleChecked(ModuleName)); }
	template <typename T> static T* LoadModulePtr(FName ModuleName) { return static_cast<T*>(Get().LoadModule(ModuleName)); }
	template <typename T> static T& GetModuleChecked(FName ModuleName)
	{
		IModuleInterface* M = Get().GetModule(ModuleName);
		checkf(M, "module %s is not loaded", *ModuleName.ToString());
		return static_cast<T&>(*M);
	}
	template <typename T> static T* GetModulePtr(FName ModuleName) { return static_cast<T*>(Get().GetModule(ModuleName)); }

private:
	FModuleManager() = default;
	struct FLinked
	{
		FName Name;
		FInitializeStaticallyLinkedModule Initializer;
	};
	struct FLoaded
	{
		FName Name;
		TUniquePtr<IModuleInterface> Module;
		bool bStarted = false;
	};
	const FLinked* FindLinked(FName ModuleName) const;
	const FLoaded* FindLoaded(FName ModuleName) const;
	TArray<FLinked> Linked;
	TArray<FLoaded> Loaded;
};

// Registers a module with the list of statically linked modules at static initialisation.
template <typename ModuleClass>
class FStaticallyLinkedModuleRegistrant
{
public:
	explicit FStaticallyLinkedModuleRegistrant(const TCHAR* ModuleName)
	{
		FModuleManager::Get().RegisterStaticallyLinkedModule(FName(ModuleName),
			FInitializeStaticallyLinkedModule::CreateStatic(&Create));
	}

private:
	static IModuleInterface* Create() { return new ModuleClass(); }
};

#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName) \
	static FStaticallyLinkedModuleRegistrant<ModuleImplClass> ModuleRegistrant##ModuleName(TEXT(#ModuleName));
#define IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName) IMPLEMENT_MODULE(ModuleImplClass, ModuleName)
// The project name is data of the build, so GameName is not used to set it.
#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleImplClass, ModuleName, GameName) IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName)
