#pragma once
#include "CoreMinimal.h"
#include "UObject/SoftObjectPath.h"

// What the asset registry knows of one asset without loading it.
struct FAssetData
{
	FName PackageName;     // "/Game/Maps/L_Demo"
	FName PackagePath;     // "/Game/Maps"
	FName AssetName;       // "L_Demo"
	FName AssetClassPath;  // "/Script/Engine.World"; a content class descriptor: "/Script/CoreUObject.Class"
	FString Filename;      // the descriptor file

	bool IsValid() const { return !PackageName.IsNone(); }
	FString GetObjectPathString() const { return PackageName.ToString() + "." + AssetName.ToString(); }
	FSoftObjectPath GetSoftObjectPath() const { return FSoftObjectPath(GetObjectPathString()); }
	// Loads the asset.
	UObject* GetAsset() const { return GetSoftObjectPath().TryLoad(); }
};
