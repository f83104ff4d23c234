#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

class UWorld;
class ULevel;

// A sub-level of a world: its world asset, whether it should be loaded and
// visible, and whether it is. Requests are applied by the world at the start
// of the next frame.
UCLASS()
class ENGINE_API ULevelStreaming : public UObject
{
	DECLARE_UCLASS(ULevelStreaming, UObject)
public:
	ULevelStreaming() = default;

	void SetShouldBeVisible(bool bInShouldBeVisible);
	void SetShouldBeLoaded(bool bInShouldBeLoaded);
	bool GetShouldBeVisibleFlag() const { return bShouldBeVisible; }
	bool ShouldBeLoaded() const { return bShouldBeLoaded; }
	bool ShouldBeVisible() const { return bShouldBeVisible && bShouldBeLoaded; }
	bool IsLevelLoaded() const { return LoadedLevel != nullptr; }
	bool IsLevelVisible() const;
	ULevel* GetLoadedLevel() const { return LoadedLevel.Get(); }

	const TSoftObjectPtr<UWorld>& GetWorldAsset() const { return WorldAsset; }
	void SetWorldAsset(const TSoftObjectPtr<UWorld>& NewWorldAsset) { WorldAsset = NewWorldAsset; bLoadFailed = false; }
	// The world asset's long package name, "/Game/Maps/L_Sub".
	FString GetWorldAssetPackageName() const;
	FName GetWorldAssetPackageFName() const { return FName(GetWorldAssetPackageName()); }
	UWorld* GetWorld() const override;

	// Brings the loaded and visible state to the requested one. Called by the
	// owning world once per frame (and at map load).
	void UpdateStreamingState();

	TSoftObjectPtr<UWorld> WorldAsset;
	bool bInitiallyLoaded = true;
	bool bInitiallyVisible = true;

private:
	friend class UWorld;
	void ApplyVisibility(bool bVisible);
	bool bShouldBeLoaded = true;
	bool bShouldBeVisible = true;
	bool bLoadFailed = false;
	TObjectPtr<ULevel> LoadedLevel;
};
