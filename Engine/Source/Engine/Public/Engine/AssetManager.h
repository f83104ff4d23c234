#pragma once
#include "Engine/StreamableManager.h"
#include "UObject/Reflection.h"

// The engine's single asset manager: owner of the streamable manager.
UCLASS()
class UAssetManager : public UObject
{
	DECLARE_UCLASS(UAssetManager, UObject)
public:
	// Made (and rooted) on the first call; also registers the loading hooks.
	static UAssetManager& Get();
	static UAssetManager* GetIfInitialized();
	static bool IsInitialized() { return GetIfInitialized() != nullptr; }
	static FStreamableManager& GetStreamableManager() { return Get().StreamableManager; }

private:
	FStreamableManager StreamableManager;
};
