#pragma once
#include "CoreMinimal.h"
#include <functional>

class UObject;
class UClass;
struct FAssetDescriptor;

// Loads assets from their descriptor files (see Content/README.md): one
// package per file, its main object named after the package, then the
// listed sub-objects, their properties and PostLoad. Game thread only.
class FAssetLoader
{
public:
	// Start-up of the content: the project's mount points, the loading hooks
	// of the object system and the asset registry's scan.
	static void Startup();
	// Sets FCoreUObjectDelegates::LoadAssetHook and LoadClassHook.
	static void RegisterHooks();

	// "/Game/X/A.A", "/Game/X/A.A:Sub", or "/Game/X/A" for the package itself;
	// the object in memory when it is there. Null (logged) when the asset or
	// the object is missing.
	static UObject* LoadAsset(const FString& ObjectPath);
	// Packages made in code (test fixtures): asked before the files; null when it has none.
	static std::function<UObject*(const FString& ObjectPath)> CodePackageHook;
	// "/Game/X/BP_Thing.BP_Thing_C": the content class, built from its descriptor.
	static UClass* LoadContentClass(const FString& ClassPath);

	// Creates the objects of a read descriptor. False (logged) when the
	// descriptor is malformed or names no usable class.
	static bool FinishDescriptor(const FAssetDescriptor& Descriptor);
	// The package's descriptor file, after the mount-point checks (logged).
	static bool ResolvePackageFile(const FString& PackageName, FString& OutFilename);
	// The package is being created now (a load inside a load).
	static bool IsPackageBeingLoaded(FName PackageName);
};
