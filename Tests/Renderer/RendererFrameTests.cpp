#include "DirectionalLight.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineTestHarness.h"
#include "EngineTrace.h"
#include "GameRenderer.h"
#include "HAL/IConsoleManager.h"
#include "Material.h"
#include "Misc/FileHelper.h"
#include "PostProcessVolume.h"
#include "ShapeActor.h"
#include "ContentPackages.h"
#include "DumpedFrames.h"
#include "TestTempDir.h"
#include "VulkanDevice.h"
#include "VulkanTestSupport.h"
#include "ScenePass.h"
#include "ShaderCompilingManager.h"
#include "Misc/OutputDevice.h"
#include "Rendering/SlateWindowElementList.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "Misc/PackageName.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
// Bytes held by live heap blocks (the sanitizer's count when it replaces malloc).
size_t LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
	return __sanitizer_get_current_allocated_bytes();
#else
	const struct mallinfo2 Info = mallinfo2();
	return Info.uordblks + Info.hblkhd;
#endif
}
}

// The engine renders a small scene at 320x180 into numbered PNG files: each
// frame shows the scene (never blank), and a sphere whose material pulses
// with time makes the frames differ.
class FRendererFrameTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		KeepVulkanDriverLoaded();
		Temp.Write("Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_Render\n");
		Temp.Write("Content/Maps/L_Render.json", R"({"Class": "/Script/Engine.World"})");
		Validation = FVulkanDevice::GetValidationMessageCount();
		TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) {
			if (J.value("event", "") == "FrameRendered") Frames.push_back(J);
		});
		FEngineTestHarness::FOptions Options;
		Options.ProjectDir = Temp.Dir().c_str();
		Options.bRender = true;
		Options.ExtraCommandLine = FString::Printf("-ResX=320 -ResY=180 -dumpframes=%s", (Temp / "Frames").c_str());
		Harness = std::make_unique<FEngineTestHarness>(Options);
		ASSERT_TRUE(Harness->IsRunning());
		ASSERT_NE(Harness->GetWorld(), nullptr);
		ASSERT_TRUE(FGameRenderer::Get().IsRunning());
	}
	void TearDown() override
	{
		Harness.reset();
		FEngineTrace::RemoveListener(TraceHandle);
		UnloadContentPackages({"/Game/"});
		FPackageName::UnRegisterAllMountPoints();
		IAssetRegistry::Get().Reset();
		EXPECT_EQ(FVulkanDevice::GetValidationMessageCount(), Validation) << "the validation layer reported messages";
	}

	void BuildScene()
	{
		UWorld* World = Harness->GetWorld();
		auto Shape = [&](EAnalyticShape Kind, FVector Location, FVector Scale, FLinearColor Color, UMaterial* Material = nullptr)
		{
			AShapeActor* A = World->SpawnActor<AShapeActor>(Location, FRotator(0, 0, 0));
			A->SetActorScale3D(Scale);
			A->GetShapeComponent()->Shape = Kind;
			A->GetShapeComponent()->BaseColor = Color;
			A->GetShapeComponent()->Material = Material;
			return A;
		};
		Shape(EAnalyticShape::Plane, FVector(0, 0, 0), FVector(40, 40, 1), FLinearColor(0.5f, 0.5f, 0.5f, 1));
		Shape(EAnalyticShape::Box, FVector(200, -150, 50), FVector(1, 1, 1), FLinearColor(0.8f, 0.2f, 0.1f, 1));
		UMaterial* Pulse = NewObject<UMaterial>(GetTransientPackage(), UMaterial::StaticClass(), FName("M_Pulse"));
		Pulse->SurfaceFunction = "S.Emissive = float3(4, 2, 0.5) * (0.5 + 0.5 * sin(S.Time * 6.0));";
		Shape(EAnalyticShape::Sphere, FVector(250, 120, 80), FVector(1.5, 1.5, 1.5), FLinearColor(0.2f, 0.4f, 0.9f, 1), Pulse);
		World->SpawnActor<ADirectionalLight>(FVector(0, 0, 500), FRotator(-50, 30, 0));
	}

	FTestTempDir Temp;
	std::unique_ptr<FEngineTestHarness> Harness;
	int32 TraceHandle = 0;
	int32 Validation = 0;
	std::vector<nlohmann::json> Frames;
};

TEST_F(FRendererFrameTest, DumpsChangeOverTimeAndAreNeverBlank)
{
	BuildScene();
	Harness->Tick(8);
	std::vector<FImage> Images;
	for (int32 I = 1; I <= 8; ++I)
	{
		char Name[64];
		std::snprintf(Name, sizeof Name, "Frames/frame_%06d.png", I);
		FImage Image;
		ASSERT_TRUE(ReadPng(Temp / Name, Image)) << Name;
		EXPECT_EQ(Image.Width, 320);
		EXPECT_EQ(Image.Height, 180);
		EXPECT_GT(Variance(Image), 20.0) << Name << " is blank";
		Images.push_back(std::move(Image));
	}
	if (const char* Keep = std::getenv("BF_KEEP_FRAMES")) std::filesystem::copy(Temp / "Frames", Keep, std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
	EXPECT_GT(MeanAbsDifference(Images.front(), Images[3]), 0.05) << "frames do not change over time";
	ASSERT_GE(Frames.size(), 8u);
	EXPECT_EQ(Frames[0]["lut"], "own");
	EXPECT_EQ(Frames[1]["lut"], "kept");
	EXPECT_EQ(Frames[1]["tonemap"], "own");
}

// "r.SetRes" (as the boot game mode issues it) changes the frame size; the
// engine's request to compile a world's materials submits the scene pass of
// its material set as a job that FinishAllCompilation waits for.
TEST_F(FRendererFrameTest, SetResAndTheWorldsMaterialsCompileOnRequest)
{
	BuildScene();
	UMaterial* Second = NewObject<UMaterial>(GetTransientPackage(), UMaterial::StaticClass(), FName("M_Stripes"));
	Second->SurfaceFunction = "S.BaseColor *= 0.5 + 0.5 * step(0.5, frac(S.WorldPosition.x * 0.01));";
	AShapeActor* Striped = Harness->GetWorld()->SpawnActor<AShapeActor>(FVector(400, 0, 60), FRotator(0, 0, 0));
	Striped->GetShapeComponent()->Material = Second;

	const int32 Compiled = FScenePassShaders::GetNumCompiledSets();
	UMaterialInterface::SubmitRemainingJobsForWorld(Harness->GetWorld(), EMaterialShaderPrecompileMode::Default);
	EXPECT_GT(FShaderCompilingManager::Get().GetNumRemainingJobs(), 0);
	FShaderCompilingManager::Get().FinishAllCompilation();
	EXPECT_EQ(FScenePassShaders::GetNumCompiledSets(), Compiled + 1);
	EXPECT_EQ(FScenePassShaders::SubmitJobsForWorld(Harness->GetWorld()), 0) << "a compiled set is not submitted again";

	FStringOutputDevice Ar;
	ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("r.SetRes 160x90w"), Ar));
	Harness->Tick(1);
	EXPECT_EQ(FGameRenderer::Get().GetResolution(), FIntPoint(160, 90));
	FImage Image;
	ASSERT_TRUE(ReadPng(Temp / "Frames/frame_000001.png", Image));
	EXPECT_EQ(Image.Width, 160);
	EXPECT_EQ(Image.Height, 90);
	EXPECT_GT(Variance(Image), 20.0);
}

// Frame after frame, with frames read back for the dumps, the heap stays flat:
// nothing per frame is kept, also not by the driver or the validation layer (a
// loop bound read from a constant buffer once made the driver recompile and keep
// the scene shader on every dispatch). Also with the LUT rebuilt every frame and
// with the local-exposure passes running.
TEST_F(FRendererFrameTest, RenderingKeepsTheHeapFlat)
{
	FStringOutputDevice Ar;
	ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("r.SetRes 64x36w"), Ar));
	int32 LocalExposurePasses = 0;
	const int32 Listener = FEngineTrace::AddListener([&](const nlohmann::json& J) {
		if (J.value("event", "") == "GpuPass" && J.value("pass", "").rfind("LocalExposureGrid", 0) == 0) ++LocalExposurePasses;
	});
	// Each case adds to the world of the ones before it.
	const std::pair<const char*, std::function<void()>> Cases[] = {
		{"empty world", [] {}},
		{"with shapes", [&] { BuildScene(); }},
		{"with the LUT rebuilt every frame", [&] { ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("r.LUT.UpdateEveryFrame 1"), Ar)); }},
		{"with local exposure", [&] {
			APostProcessVolume* Volume = Harness->GetWorld()->SpawnActor<APostProcessVolume>(FVector::ZeroVector, FRotator(0, 0, 0));
			Volume->Settings.bOverride_LocalExposureHighlightContrastScale = true;
			Volume->Settings.LocalExposureHighlightContrastScale = 0.7f;
			Volume->Settings.bOverride_LocalExposureDetailStrength = true;
			Volume->Settings.LocalExposureDetailStrength = 1.5f;
		}},
	};
	for (const auto& [Case, Setup] : Cases)
	{
		Setup();
		ASSERT_FALSE(HasFatalFailure()) << Case;
		Harness->Tick(60);
		const size_t Before = LiveHeapBytes();
		Harness->Tick(120);
		const double GrowthMB = ((double)LiveHeapBytes() - (double)Before) / (1024.0 * 1024.0);
		EXPECT_LT(GrowthMB, 4.0) << Case << ": the heap grew by " << GrowthMB << " MB over 120 frames";
	}
	FEngineTrace::RemoveListener(Listener);
	EXPECT_GE(LocalExposurePasses, 120) << "local exposure did not run";
	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("r.LUT.UpdateEveryFrame 0"), Ar);
}

// Widget boxes and text in the built-in font land where the draw list puts them.
TEST(RendererUI, RasterizesBoxesAndText)
{
	FSlateWindowElementList List;
	List.AddBox(FVector2D(2, 2), FVector2D(4, 3), FLinearColor(1, 0, 0, 1));
	List.AddText(FVector2D(10, 0), FVector2D(0, 8), "I", 8.0f, FLinearColor(0, 0, 1, 0.5f));
	TArray<uint8> Pixels;
	FGameRenderer::RasterizeUI(List, FIntPoint(20, 10), Pixels);
	ASSERT_EQ(Pixels.size(), 20u * 10 * 4);
	auto At = [&](int X, int Y, int C) { return (int)Pixels[(Y * 20 + X) * 4 + C]; };
	EXPECT_EQ(At(2, 2, 0), 255);
	EXPECT_EQ(At(5, 4, 3), 255);
	EXPECT_EQ(At(6, 2, 3), 0) << "the box ends at x = 6";
	EXPECT_EQ(At(1, 1, 3), 0);
	// "I": the top row is three pixels wide (columns 1 to 3 of the cell), the stem one.
	EXPECT_EQ(At(11, 0, 3), 128);
	EXPECT_EQ(At(12, 0, 2), 255);
	EXPECT_EQ(At(10, 0, 3), 0);
	EXPECT_EQ(At(12, 3, 3), 128);
	EXPECT_EQ(At(11, 3, 3), 0);
}
