#pragma once
#include "RenderGraphResources.h"
#include "ScreenPass.h"
#include "Math/LinearColor.h"
#include "Math/Vector.h"

class FRDGBuilder;
class FViewInfo;
class UMaterial;
class UWorld;

// The scene pass's view of a world: its visible shapes, the directional
// light and the sky, gathered from the actors of the visible levels.
struct FSceneDescription
{
	static constexpr int32 MaxPrimitives = 64;
	struct FPrimitive
	{
		uint8 Shape = 0;
		FVector Center;
		FVector Axes[3];
		FVector Extent;
		FLinearColor BaseColor;
		FLinearColor Emissive;
		int32 MaterialIndex = 0; // 0: none, else 1 + index into Materials
	};
	TArray<FPrimitive> Primitives;
	TArray<UMaterial*> Materials;
	FVector LightDirection = FVector(0.3, 0.2, 0.93); // towards the light
	FLinearColor LightColor = FLinearColor(3.0f, 2.85f, 2.7f, 1.0f);
	FLinearColor SkyZenith = FLinearColor(0.15f, 0.3f, 0.8f, 1.0f);
	FLinearColor SkyHorizon = FLinearColor(0.7f, 0.75f, 0.85f, 1.0f);
	FLinearColor SkyGround = FLinearColor(0.2f, 0.18f, 0.15f, 1.0f);
	float SkyIntensity = 1.0f;

	static FSceneDescription Gather(const UWorld* World);
};

// The scene pass shaders of material sets: each distinct set of materials
// compiles one shader, as a job of the shader-compilation manager.
class FScenePassShaders
{
public:
	// Submits the compile of the world's material set unless it is compiled
	// or pending. Returns the jobs submitted (0 or 1).
	static int32 SubmitJobsForWorld(const UWorld* World);
	static int32 SubmitJobs(const TArray<UMaterial*>& Materials);
	static int32 GetNumCompiledSets();
	// Frees the compiled shaders (their device is going).
	static void Reset();
};

// Renders the scene colour (HDR) of a view into its rectangle of SceneColor.
void AddScenePass(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FSceneDescription& Scene, const FScreenPassTexture& SceneColor);
