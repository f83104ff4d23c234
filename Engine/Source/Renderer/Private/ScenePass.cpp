/*
 * Draws a world's shapes, lights and sky with one compute pass whose shader is generated from the
 * materials in use. Gather flattens the world into a scene description; AddScenePass then gets the
 * shader for its material list from FindShader, packs camera, lights and primitives into the
 * parameters and adds the pass. Compiled sets live in one cache, keyed by the materials' source
 * text and guarded by one mutex. Submitting jobs for a world ahead of time fills the same cache;
 * otherwise FindShader submits the job itself and waits for it.
 */
#include "ScenePass.h"
#include "Components/SceneComponent.h"
#include "DirectionalLight.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Material.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RenderGraphUtils.h"
#include "SceneRendering.h"
#include "SceneViewFamily.h"
#include "ShaderCompiler.h"
#include "ShaderCompilingManager.h"
#include "ShapeComponent.h"
#include "SkyLight.h"
#include "VulkanDevice.h"
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogScenePass, Log, All);

// Primitives holds six vectors for each shape. The size here, the packing in AddScenePass and the
// shader's reading of the array have to agree.
class FScenePassCS : public FShader
{
public:
	DECLARE_GLOBAL_SHADER(FScenePassCS);
	SHADER_USE_PARAMETER_STRUCT(FScenePassCS, FShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER(FVector3f, CameraOrigin)
		SHADER_PARAMETER(FVector3f, CameraForward)
		SHADER_PARAMETER(FVector3f, CameraRight)
		SHADER_PARAMETER(FVector3f, CameraUp)
		SHADER_PARAMETER(FVector2f, TanHalfFov)
		SHADER_PARAMETER(FIntPoint, ViewMin)
		SHADER_PARAMETER(FIntPoint, ViewSize)
		SHADER_PARAMETER(FVector3f, LightDirection)
		SHADER_PARAMETER(FVector3f, LightColor)
		SHADER_PARAMETER(FVector3f, SkyZenith)
		SHADER_PARAMETER(FVector3f, SkyHorizon)
		SHADER_PARAMETER(FVector3f, SkyGround)
		SHADER_PARAMETER(float, SkyIntensity)
		SHADER_PARAMETER(uint32, NumPrimitives)
		SHADER_PARAMETER_ARRAY(FVector4f, Primitives, [FSceneDescription::MaxPrimitives * 6])
		SHADER_PARAMETER(float, Time)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, RWSceneColor)
	END_SHADER_PARAMETER_STRUCT()
};

// Not registered with the global shader types: the pass compiles one
// shader per material set itself.
FGlobalShaderType& FScenePassCS::GetStaticType()
{
	// SubmitJobsForKey compiles the generated file rather than the path named here, but with the
	// same entry point and frequency.
	static FGlobalShaderType Type("FScenePassCS", "/Engine/Private/ScenePassCommon.ush", "ScenePassCS", SF_Compute, 1,
		&FScenePassCS::ConstructCompiledInstance, [](const FGlobalShaderPermutationParameters&) { return true; },
		[](const FGlobalShaderPermutationParameters&, FShaderCompilerEnvironment&) {}, &FScenePassCS::GetRootParametersMetadata);
	return Type;
}

namespace
{
// One cache entry. A failed compile leaves an Output with bSucceeded false, so the same set is not
// submitted again until Reset clears the cache.
struct FCompiledSet
{
	std::shared_ptr<FShaderCompilerOutput> Output; // null while pending
	TUniquePtr<FScenePassCS> Shader;
	FVulkanDevice* Device = nullptr;
};

// Mutex guards the other members. It is not recursive, so it must not be held while waiting for
// jobs, whose Finish callback locks it too.
struct FSets
{
	std::mutex Mutex;
	std::map<std::string, FCompiledSet> Sets;
	FString MappedDirectory;
	int32 DeviceListener = 0;
};
FSets& Sets()
{
	static FSets S;
	return S;
}

// The generated main file of a material set.
FString MakeSource(const TArray<UMaterial*>& Materials)
{
	FString Source = "// Generated: the scene pass with its materials.\n#include \"/Engine/Private/ScenePassCommon.ush\"\n\n";
	// Function names and tested indices start at 1, matching the MaterialIndex stored by Gather.
	// Two materials give EvaluateMaterial_1 and EvaluateMaterial_2; index 0 matches no branch and
	// leaves the surface unchanged.
	for (int32 I = 0; I < Materials.Num(); ++I)
		Source += FString::Printf("void EvaluateMaterial_%d(inout FMaterialSurface S)\n{\n%s\n}\n\n", I + 1, *Materials[I]->SurfaceFunction);
	Source += "void EvaluateMaterial(uint Index, inout FMaterialSurface S)\n{\n";
	for (int32 I = 0; I < Materials.Num(); ++I) Source += FString::Printf("\tif (Index == %du) EvaluateMaterial_%d(S);\n", I + 1, I + 1);
	// Included last, so that EvaluateMaterial is already defined when the main shader code is
	// read.
	Source += "}\n\n#include \"/Engine/Private/ScenePassMain.ush\"\n";
	return Source;
}

// The key is the source text in list order. Different material objects with equal functions share
// a shader, while the same materials in another order get their own, because the indices are built
// into the source. An edited function gives a new key and so a new compile.
FString KeyOf(const TArray<UMaterial*>& Materials)
{
	FString Key;
	for (UMaterial* M : Materials) Key += (IsValid(M) ? M->SurfaceFunction : FString()) + "\n--\n";
	return Key;
}

// Writes the file under Saved/ShaderGen (mapped as /SceneMaterials) and returns its virtual path.
FString WriteSource(const FString& Source)
{
	const FString Directory = FPaths::Combine(FPaths::ProjectSavedDir(), "ShaderGen");
	{
		std::lock_guard Lock(Sets().Mutex);
		if (Sets().MappedDirectory != Directory)
		{
			std::error_code Ec;
			std::filesystem::create_directories(*Directory, Ec);
			// The old mapping is removed first, since the new directory takes over the same
			// virtual name.
			if (!Sets().MappedDirectory.IsEmpty()) RemoveShaderSourceDirectoryMapping("/SceneMaterials");
			AddShaderSourceDirectoryMapping("/SceneMaterials", Directory);
			Sets().MappedDirectory = Directory;
		}
	}
	const uint32 Hash = (uint32)std::hash<std::string>()(Source.ToStdString());
	const FString Name = FString::Printf("ScenePass_%08x.usf", Hash);
	const FString Path = FPaths::Combine(Directory, Name);
	FString Existing;
	// A file that already holds this exact text is not written again.
	if (!FFileHelper::LoadFileToString(Existing, *Path) || Existing != Source) FFileHelper::SaveStringToFile(Source, *Path);
	return "/SceneMaterials/" + Name;
}

TArray<UMaterial*> MaterialsOf(const UWorld* World)
{
	return FSceneDescription::Gather(World).Materials;
}

int32 SubmitJobsForKey(const std::string& Key, const TArray<UMaterial*>& Materials);

// Returns the shader of a material list for the current device, waiting for the compile if needed,
// or null if compilation failed, there is no device or the shader cannot be created. The cache
// owns the shader: Reset or the destruction of the device frees it, so callers must not keep the
// pointer.
FScenePassCS* FindShader(const TArray<UMaterial*>& Materials)
{
	const std::string Key = KeyOf(Materials).ToStdString();
	SubmitJobsForKey(Key, Materials);
	std::shared_ptr<FShaderCompilerOutput> Output;
	{
		std::lock_guard Lock(Sets().Mutex);
		Output = Sets().Sets[Key].Output;
	}
	// The lock has been released by now. Finishing a job runs its Finish callback, which takes the
	// same mutex, so waiting with it held would deadlock.
	if (!Output)
	{
		// Needed for this frame: wait for it.
		FShaderCompilingManager::Get().FinishAllCompilation();
		std::lock_guard Lock(Sets().Mutex);
		Output = Sets().Sets[Key].Output;
	}
	std::lock_guard Lock(Sets().Mutex);
	FCompiledSet& Set = Sets().Sets[Key];
	if (!Set.Output || !Set.Output->bSucceeded) return nullptr;
	FVulkanDevice* Device = FVulkanDevice::GetCurrent();
	if (!Device) return nullptr;
	// The compiled output outlives a device but the shader object does not, so a change of device
	// needs only CreateShader and no new compile.
	if (!Set.Shader || Set.Device != Device)
	{
		// One listener, added with the first shader, serves the whole cache. It clears Device as
		// well as Shader, so a later device at the same address is not taken for the old one.
		if (!Sets().DeviceListener)
			Sets().DeviceListener = FVulkanDevice::AddDestroyListener([](FVulkanDevice& Gone)
			{
				std::lock_guard L(Sets().Mutex);
				for (auto& [K, S] : Sets().Sets)
					if (S.Device == &Gone) { S.Shader.reset(); S.Device = nullptr; }
			});
		FShaderType::FCompiledShaderInitializer Init;
		Init.Type = &FScenePassCS::GetStaticType();
		Init.RHIShader = Device->CreateShader(*Set.Output, "ScenePassCS");
		if (!Init.RHIShader) return nullptr;
		Set.Shader.reset(new FScenePassCS(Init));
		Set.Device = Device;
	}
	return Set.Shader.get();
}

FVector3f ToFloat3(const FVector& V) { return FVector3f((float)V.X, (float)V.Y, (float)V.Z); }
FVector3f ToFloat3(const FLinearColor& C) { return FVector3f(C.R, C.G, C.B); }

// The static instance below installs the material hook at start-up, so material code can start
// scene pass compilation through UMaterialInterface. The precompile mode is ignored: jobs are
// submitted but not waited for here.
struct FRegisterMaterialCompiler
{
	FRegisterMaterialCompiler()
	{
		UMaterialInterface::OnSubmitJobsForWorld() = [](UWorld* World, EMaterialShaderPrecompileMode) { FScenePassShaders::SubmitJobsForWorld(World); };
	}
} GRegisterMaterialCompiler;
}

// Each light type fills a single set of fields, so with several visible lights of one type the
// last one visited wins. Light actors return early, so shape components on them are not collected.
// A null world gives the default description.
FSceneDescription FSceneDescription::Gather(const UWorld* World)
{
	FSceneDescription Scene;
	if (!World) return Scene;
	World->ForEachActor([&](AActor* Actor) {
		if (!IsValid(Actor) || Actor->IsHidden()) return;
		if (const ADirectionalLight* Light = Cast<ADirectionalLight>(Actor))
		{
			// Negated, so the vector points from the scene towards the light.
			Scene.LightDirection = -Light->GetActorRotation().Vector();
			Scene.LightColor = Light->LightColor * Light->Intensity;
			return;
		}
		if (const ASkyLight* Sky = Cast<ASkyLight>(Actor))
		{
			Scene.SkyZenith = Sky->ZenithColor;
			Scene.SkyHorizon = Sky->HorizonColor;
			Scene.SkyGround = Sky->GroundColor;
			Scene.SkyIntensity = Sky->Intensity;
			return;
		}
		for (UActorComponent* Component : Actor->GetComponents())
		{
			const UShapeComponent* Shape = Cast<UShapeComponent>(Component);
			if (!IsValid(Shape) || !Shape->IsVisible()) continue;
			// This cap keeps AddScenePass within its parameter array. Each shape beyond it is
			// skipped with its own warning.
			if (Scene.Primitives.Num() >= MaxPrimitives)
			{
				UE_LOG(LogScenePass, Warning, "More than %d shapes in the world; %s is not drawn", MaxPrimitives, *Actor->GetName());
				continue;
			}
			FPrimitive P;
			P.Shape = (uint8)Shape->Shape;
			const FTransform Transform = Shape->GetComponentTransform();
			P.Center = Shape->GetComponentLocation();
			const FRotator Rotation = Shape->GetComponentRotation();
			P.Axes[0] = Rotation.RotateVector(FVector(1, 0, 0));
			P.Axes[1] = Rotation.RotateVector(FVector(0, 1, 0));
			P.Axes[2] = Rotation.RotateVector(FVector(0, 0, 1));
			const FVector Scale = Shape->GetComponentScale();
			// Axes hold rotation only, so the size goes here as half extents. An unscaled shape is
			// 100 units across; a Z scale of -2 gives a half extent of 100, as the sign is
			// dropped.
			P.Extent = FVector(50.0 * std::abs(Scale.X), 50.0 * std::abs(Scale.Y), 50.0 * std::abs(Scale.Z));
			P.BaseColor = Shape->BaseColor;
			P.Emissive = Shape->EmissiveColor;
			if (UMaterial* Material = Shape->Material.Get(); IsValid(Material))
			{
				// Shapes with the same material share one slot. The second distinct material gets
				// Index 1 and MaterialIndex 2, the number its generated branch tests for.
				int32 Index = Scene.Materials.Find(Material);
				if (Index == INDEX_NONE) Index = Scene.Materials.Add(Material);
				P.MaterialIndex = Index + 1;
			}
			(void)Transform;
			Scene.Primitives.Add(P);
		}
	});
	return Scene;
}

int32 FScenePassShaders::SubmitJobsForWorld(const UWorld* World) { return SubmitJobs(MaterialsOf(World)); }

int32 FScenePassShaders::SubmitJobs(const TArray<UMaterial*>& Materials) { return SubmitJobsForKey(KeyOf(Materials).ToStdString(), Materials); }

namespace
{
// Submits the compilation of a material set unless it is known already.
int32 SubmitJobsForKey(const std::string& Key, const TArray<UMaterial*>& Materials)
{
	{
		std::lock_guard Lock(Sets().Mutex);
		if (Sets().Sets.count(Key)) return 0;
		// Adding the empty entry under the same lock as the test reserves the key: of two callers
		// with the same new key, one submits the job and the other returns 0.
		Sets().Sets[Key];
	}
	FShaderCompilerInput Input;
	Input.VirtualSourceFilePath = WriteSource(MakeSource(Materials));
	Input.EntryPointName = "ScenePassCS";
	Input.Frequency = SF_Compute;
	Input.DebugName = FString::Printf("ScenePassCS (%d materials)", Materials.Num());
	auto Result = std::make_shared<FShaderCompilerOutput>();
	FShaderCompileJob Job;
	Job.Name = Input.DebugName;
	// The job holds its own copy of Input and shares Result, so both outlive this call. Result
	// enters the cache only in Finish, under the lock; until then the entry counts as pending.
	Job.Work = [Input, Result] { FShaderCompiler::Get().Compile(Input, *Result); };
	Job.Finish = [Key, Result]
	{
		std::lock_guard Lock(Sets().Mutex);
		Sets().Sets[Key].Output = Result;
	};
	TArray<FShaderCompileJob> Jobs;
	Jobs.Add(std::move(Job));
	FShaderCompilingManager::Get().SubmitJobs(std::move(Jobs));
	return 1;
}
}

int32 FScenePassShaders::GetNumCompiledSets()
{
	std::lock_guard Lock(Sets().Mutex);
	int32 N = 0;
	// Sets that are still pending or failed to compile are not counted.
	for (const auto& [K, S] : Sets().Sets) N += S.Output && S.Output->bSucceeded ? 1 : 0;
	return N;
}

void FScenePassShaders::Reset()
{
	// Pending jobs have to finish before the clear, or a late Finish would put its entry back into
	// the emptied cache. The wait comes before the lock because Finish takes that lock.
	FShaderCompilingManager::Get().FinishAllCompilation();
	std::lock_guard Lock(Sets().Mutex);
	Sets().Sets.clear();
}

void AddScenePass(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FSceneDescription& Scene, const FScreenPassTexture& SceneColor)
{
	FScenePassCS* Shader = FindShader(Scene.Materials);
	if (!Shader)
	{
		UE_LOG(LogScenePass, Error, "The scene pass shader is not available; the view is not drawn");
		return;
	}
	auto* P = GraphBuilder.AllocParameters<FScenePassCS::FParameters>();
	const FRotator R = View.ViewRotation;
	const FVector Forward = R.RotateVector(FVector(1, 0, 0));
	const FVector Right = R.RotateVector(FVector(0, 1, 0));
	const FVector Up = R.RotateVector(FVector(0, 0, 1));
	const FIntRect Rect = SceneColor.ViewRect;
	// FOV is the full horizontal angle in degrees, clamped to keep the tangent positive and
	// finite. At 90 degrees TanX is 1, and a 1920x1080 rect then gives 0.5625 vertically.
	const float TanX = std::tan(std::clamp(View.FOV, 1.0f, 170.0f) * 0.5f * 3.14159265f / 180.0f);
	P->CameraOrigin = ToFloat3(View.ViewLocation);
	P->CameraForward = ToFloat3(Forward);
	P->CameraRight = ToFloat3(Right);
	P->CameraUp = ToFloat3(Up);
	P->TanHalfFov = FVector2f(TanX, TanX * (float)Rect.Height() / (float)std::max(1, Rect.Width()));
	P->ViewMin = Rect.Min;
	P->ViewSize = Rect.Size();
	P->LightDirection = ToFloat3(Scene.LightDirection.GetSafeNormal());
	P->LightColor = ToFloat3(Scene.LightColor);
	P->SkyZenith = ToFloat3(Scene.SkyZenith);
	P->SkyHorizon = ToFloat3(Scene.SkyHorizon);
	P->SkyGround = ToFloat3(Scene.SkyGround);
	P->SkyIntensity = Scene.SkyIntensity;
	P->NumPrimitives = (uint32)Scene.Primitives.Num();
	for (int32 I = 0; I < Scene.Primitives.Num(); ++I)
	{
		const FSceneDescription::FPrimitive& Prim = Scene.Primitives[I];
		// Layout: centre with shape, three axes each with the half extent along it in w, base
		// colour with material index, then emissive. Primitive 2 fills entries 12 to 17.
		P->Primitives[I * 6 + 0] = FVector4f((float)Prim.Center.X, (float)Prim.Center.Y, (float)Prim.Center.Z, (float)Prim.Shape);
		for (int32 A = 0; A < 3; ++A)
			P->Primitives[I * 6 + 1 + A] = FVector4f((float)Prim.Axes[A].X, (float)Prim.Axes[A].Y, (float)Prim.Axes[A].Z, (float)(&Prim.Extent.X)[A]);
		P->Primitives[I * 6 + 4] = FVector4f(Prim.BaseColor.R, Prim.BaseColor.G, Prim.BaseColor.B, (float)Prim.MaterialIndex);
		P->Primitives[I * 6 + 5] = FVector4f(Prim.Emissive.R, Prim.Emissive.G, Prim.Emissive.B, 0.0f);
	}
	P->Time = View.Family ? (float)View.Family->Time : 0.0f;
	P->RWSceneColor = GraphBuilder.CreateUAV(SceneColor.Texture);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Scene %dx%d", Rect.Width(), Rect.Height()), TShaderRef<FScenePassCS>(Shader), P,
	                             FComputeShaderUtils::GetGroupCount(Rect.Size(), FComputeShaderUtils::kGolden2DGroupSize));
}
