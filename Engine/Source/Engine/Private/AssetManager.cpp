/*
 * Creates the one asset manager on first request, roots it so that garbage collection leaves it
 * alone, and lets callers ask for it without creating it.
 */
#include "Engine/AssetManager.h"
#include "Engine/AssetLoader.h"

IMPLEMENT_UCLASS(UAssetManager, "/Script/Engine", CLASS_None, nullptr)
{
}

namespace
{
UAssetManager*& Singleton()
{
	static UAssetManager* M = nullptr;
	return M;
}
}

UAssetManager& UAssetManager::Get()
{
	UAssetManager*& M = Singleton();
	if (!M)
	{
		if (!FCoreUObjectDelegates::LoadAssetHook) FAssetLoader::RegisterHooks();
		M = NewObject<UAssetManager>(GetTransientPackage(), nullptr, FName("AssetManager"));
		M->AddToRoot();
	}
	return *M;
}

UAssetManager* UAssetManager::GetIfInitialized()
{
	return Singleton();
}
