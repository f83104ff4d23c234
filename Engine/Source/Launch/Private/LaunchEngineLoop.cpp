#include "LaunchEngineLoop.h"
#include "Engine/AssetLoader.h"
#include "HAL/IConsoleManager.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/App.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include <algorithm>
#include <map>

FString FEngineLoop::ResolveProjectFile(int32 ArgC, const char* const* ArgV, int32& OutFirstSwitch)
{
	OutFirstSwitch = 1;
	if (ArgC > 1 && FString(ArgV[1]).EndsWith(".uproject"))
	{
		OutFirstSwitch = 2;
		return FPaths::ConvertRelativePathToFull(ArgV[1]);
	}
	return FPaths::Combine(BF_SOURCE_ROOT, FString(FApp::GetProjectName()) + ".uproject");
}

int32 FEngineLoop::PreInit(int32 ArgC, const char* const* ArgV)
{
	int32 FirstSwitch = 1;
	const FString ProjectFile = ResolveProjectFile(ArgC, ArgV, FirstSwitch);
	if (!FPaths::FileExists(ProjectFile))
	{
		UE_LOG(LogInit, Error, "No project descriptor at %s", *ProjectFile);
		return 1;
	}
	FPaths::SetProjectFilePath(ProjectFile);
	std::vector<const char*> Switches{ArgV[0]};
	for (int32 I = FirstSwitch; I < ArgC; ++I) Switches.push_back(ArgV[I]);
	FCommandLine::BuildFromArgV((int32)Switches.size(), Switches.data());
	FLog::OpenDefaultFile();
	UE_LOG(LogInit, Display, "%s: project %s, command line \"%s\"", FApp::GetProjectName(), *ProjectFile, FCommandLine::Get());

	FConfigCacheIni::InitializeConfigSystem();
	ApplyConsoleVariablesFromEngineIni();
	ValidateConfigClassSections();
	// Reads the plug-in list, then mounts content, scans the asset registry and sets the loader hooks.
	FAssetLoader::Startup();
	for (uint8 P = ELoadingPhase::EarliestPossible; P <= ELoadingPhase::PostEngineInit; ++P)
		FModuleManager::Get().LoadModulesForPhase((ELoadingPhase::Type)P);
	return 0;
}

void FEngineLoop::LogRegistrations() const
{
	for (FName M : FModuleManager::Get().GetLoadedModules()) UE_LOG(LogInit, Display, "Module loaded: %s", *M.ToString());
	std::map<std::string, TArray<FString>> ByPackage;
	for (UClass* C : FTypeRegistry::Get().GetAllClasses()) ByPackage[*C->Package.ToString()].Add(C->GetName());
	for (auto& [Package, Classes] : ByPackage)
	{
		Classes.Sort();
		UE_LOG(LogInit, Display, "%s: %d classes: %s", Package.c_str(), Classes.Num(), *FString::Join(Classes, ", "));
	}
}

void FEngineLoop::Exit()
{
	FModuleManager::Get().ShutdownAllModules();
	CollectGarbage();
	UE_LOG(LogInit, Display, "Exit");
	FLog::Flush();
	FLog::CloseFile();
}
