#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"
#include <functional>

class UWorld;

enum class EMaterialShaderPrecompileMode : uint8
{
	None = 0,
	Default = 1,
	Background = Default,
	Synchronous = 2,
};

// The base of material assets. The renderer registers who can compile the
// materials a world uses; the engine's request goes to it.
UCLASS(Abstract)
class ENGINE_API UMaterialInterface : public UObject
{
	DECLARE_UCLASS(UMaterialInterface, UObject)
public:
	// Submits the remaining shader jobs of the materials used in World.
	static void SubmitRemainingJobsForWorld(UWorld* World, EMaterialShaderPrecompileMode Mode);
	// Set by the renderer: collects the compilation jobs of a world's materials.
	static std::function<void(UWorld* World, EMaterialShaderPrecompileMode Mode)>& OnSubmitJobsForWorld();
};
