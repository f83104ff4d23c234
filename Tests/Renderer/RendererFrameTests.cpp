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
#include "TestTempDir.h"
#include "VulkanDevice.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "Misc/PackageName.h"
#include <gtest/gtest.h>
#include <png.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
struct FImage
{
	int32 Width = 0, Height = 0;
	std::vector<uint8> Rgba;
};

bool ReadPng(const std::string& Path, FImage& Out)
{
	png_image Image{};
	Image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&Image, Path.c_str())) return false;
	Image.format = PNG_FORMAT_RGBA;
	Out.Width = (int32)Image.width;
	Out.Height = (int32)Image.height;
	Out.Rgba.resize(PNG_IMAGE_SIZE(Image));
	return png_image_finish_read(&Image, nullptr, Out.Rgba.data(), 0, nullptr) != 0;
}

double Variance(const FImage& I)
{
	double Sum = 0, Sum2 = 0;
	const size_t N = I.Rgba.size() / 4;
	for (size_t P = 0; P < N; ++P)
	{
		const double L = (I.Rgba[P * 4] + I.Rgba[P * 4 + 1] + I.Rgba[P * 4 + 2]) / 3.0;
		Sum += L;
		Sum2 += L * L;
	}
	return Sum2 / N - (Sum / N) * (Sum / N);
}

double MeanAbsDifference(const FImage& A, const FImage& B)
{
	double D = 0;
	for (size_t I = 0; I < A.Rgba.size(); ++I) D += std::abs((int)A.Rgba[I] - (int)B.Rgba[I]);
	return D / A.Rgba.size();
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
