#pragma once
#include "CoreMinimal.h"
#include "SceneViewExtension.h"
#include "ShowFlags.h"
#include "TonemapperOutputDevice.h"

class FSceneView;
class UWorld;

// The views rendered together into one output, with what they show, the
// output device they are encoded for, and the scene view extensions gathered
// for them, held strongly for as long as the family lives.
class FSceneViewFamily
{
public:
	struct ConstructionValues
	{
		UWorld* World = nullptr;
		FEngineShowFlags EngineShowFlags;
		double Time = 0.0;
		float DeltaTime = 0.0f;
		uint64 FrameNumber = 0;
		ConstructionValues() = default;
		ConstructionValues(UWorld* InWorld, const FEngineShowFlags& InShowFlags) : World(InWorld), EngineShowFlags(InShowFlags) {}
	};

	explicit FSceneViewFamily(const ConstructionValues& CVS);
	virtual ~FSceneViewFamily();
	FSceneViewFamily(const FSceneViewFamily&) = delete;
	FSceneViewFamily& operator=(const FSceneViewFamily&) = delete;

	UWorld* GetWorld() const { return World; }
	EDisplayOutputFormat GetOutputDevice() const { return OutputDevice; }

	TArray<const FSceneView*> Views;
	FEngineShowFlags EngineShowFlags;
	// Ordered by falling priority; filled by the renderer when it gathers them.
	TArray<FSceneViewExtensionRef> ViewExtensions;
	EDisplayOutputFormat OutputDevice = EDisplayOutputFormat::SDR_sRGB;
	double Time = 0.0;
	float DeltaWorldTime = 0.0f;
	uint64 FrameNumber = 0;
	// Whether the views run their post-processing as compute passes.
	bool bUseComputePostProcessing = true;

private:
	UWorld* World = nullptr;
};

// A family that owns its views.
class FSceneViewFamilyContext : public FSceneViewFamily
{
public:
	explicit FSceneViewFamilyContext(const ConstructionValues& CVS) : FSceneViewFamily(CVS) {}
	~FSceneViewFamilyContext() override;
};
