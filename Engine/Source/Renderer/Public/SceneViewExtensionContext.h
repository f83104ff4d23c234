#pragma once
#include "CoreMinimal.h"

class UWorld;

// What an extension is asked about when the renderer gathers the active
// extensions of a view family.
struct FSceneViewExtensionContext
{
	FSceneViewExtensionContext() = default;
	explicit FSceneViewExtensionContext(UWorld* InWorld) : World(InWorld) {}
	virtual ~FSceneViewExtensionContext() = default;

	UWorld* GetWorld() const { return World; }

	UWorld* World = nullptr;
};
