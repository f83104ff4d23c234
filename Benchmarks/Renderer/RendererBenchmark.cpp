// GPU time at 1920x1080, side by side in one run: a plain copy pass, the
// renderer's own tone mapper, its own LUT pass (32^3), a whole frame of a
// small scene (scene colour, exposure, bloom, LUT, tone mapper) and a whole
// frame of the bundled show (the engine booted on the project, well into the
// programme); each as a ratio to the copy pass. Times are the graph's
// per-pass timestamps.
#include "EngineTestHarness.h"
#include "EngineTrace.h"
#include "GlobalShader.h"
#include "MedianReporter.h"
#include "Misc/OutputDevice.h"
#include "HAL/IConsoleManager.h"
#include "Misc/Paths.h"
#include "PostProcess/PostProcessCombineLUTs.h"
#include "PostProcess/PostProcessPasses.h"
#include "PostProcess/PostProcessTonemap.h"
#include "RenderGraphBuilder.h"
#include "ScenePass.h"
#include "SceneRenderer.h"
#include "SceneViewFamily.h"
#include "ShaderCompiler.h"
#include "VulkanDevice.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace
{
const FIntPoint Size(1920, 1080);

struct FBench
{
	TUniquePtr<FVulkanDevice> Device;
	FGlobalShaderMap* ShaderMap = nullptr;
	TRefCountPtr<IPooledRenderTarget> SceneColor;
	FSceneDescription Scene;
};
FBench* G = nullptr;

// One graph per iteration; the time is the sum of the passes whose names start with Prefix.
void Run(benchmark::State& State, const char* Prefix, const std::function<void(FRDGBuilder&, FViewInfo&, FSceneViewState&)>& Build,
         bool bWarmState)
{
	FSceneViewFamilyContext Family(FSceneViewFamily::ConstructionValues(nullptr, FEngineShowFlags()));
	FSceneViewState ViewState;
	FSceneView::FInitOptions Options;
	Options.ViewFamily = &Family;
	Options.SceneViewStateInterface = &ViewState;
	Options.ViewRect = FIntRect(FIntPoint::ZeroValue, Size);
	Options.ViewOrigin = FVector(-600, 0, 200);
	Options.ViewRotation = FRotator(-10, 0, 0);
	FViewInfo* View = new FViewInfo(Options);
	Family.Views.Add(View);
	FRHICommandList CmdList(*G->Device);
	auto Frame = [&]() -> double
	{
		FRDGBuilder GraphBuilder(CmdList);
		Build(GraphBuilder, *View, ViewState);
		GraphBuilder.Execute();
		double Ms = 0;
		for (const FRDGPassTiming& T : GraphBuilder.GetPassTimings())
			if (T.Name.StartsWith(Prefix)) Ms += T.Milliseconds;
		return Ms;
	};
	if (bWarmState) Frame();
	for (auto _ : State) State.SetIterationTime(Frame() * 1e-3);
}

FRDGTextureRef Output(FRDGBuilder& GraphBuilder)
{
	return GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Size, PF_R8G8B8A8, FClearValueBinding::Black,
		TexCreate_UAV | TexCreate_RenderTargetable | TexCreate_ShaderResource), "Output");
}

}

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	const std::filesystem::path Temp = std::filesystem::temp_directory_path() / "bf-renderer-bench";
	std::filesystem::create_directories(Temp);
	FPaths::SetProjectFilePath(FString((Temp / "brinefold.uproject").string()));
	FShaderCompiler::Set(MakeUnique<FShaderCompiler>(FString((Temp / "ShaderCache").string()), FString("brinefold")));
	FBench Bench;
	G = &Bench;
	Bench.Device = FVulkanDevice::Create(FVulkanDeviceCreateInfo());
	if (!Bench.Device) return 1;
	Bench.ShaderMap = GetGlobalShaderMap(ERHIFeatureLevel::SM5);
	IConsoleManager::Get().FindConsoleVariable("r.LUT.Size")->Set("32", ECVF_SetByCode);
	IConsoleManager::Get().FindConsoleVariable("r.LUT.Volume")->Set("1", ECVF_SetByCode);

	// A ground, a box and three spheres under the default light and sky.
	auto Add = [&](uint8 Shape, FVector Center, FVector Extent, FLinearColor Color)
	{
		FSceneDescription::FPrimitive P;
		P.Shape = Shape;
		P.Center = Center;
		P.Axes[0] = FVector(1, 0, 0);
		P.Axes[1] = FVector(0, 1, 0);
		P.Axes[2] = FVector(0, 0, 1);
		P.Extent = Extent;
		P.BaseColor = Color;
		P.Emissive = FLinearColor(0, 0, 0, 1);
		Bench.Scene.Primitives.Add(P);
	};
	Add(2, FVector(0, 0, 0), FVector(2000, 2000, 50), FLinearColor(0.5f, 0.5f, 0.5f, 1));
	Add(1, FVector(200, -150, 50), FVector(50, 50, 50), FLinearColor(0.8f, 0.2f, 0.1f, 1));
	for (int32 I = 0; I < 3; ++I) Add(0, FVector(250 + 120 * I, 120 - 100 * I, 80), FVector(75, 75, 75), FLinearColor(0.2f, 0.4f, 0.9f, 1));
	FScenePassShaders::SubmitJobs({});

	FTextureRHIRef Scene = Bench.Device->CreateTexture(FRHITextureDesc::Create2D(Size.X, Size.Y, PF_FloatRGBA, TexCreate_ShaderResource | TexCreate_UAV));
	Bench.SceneColor = CreateRenderTarget(Scene, "SceneColor");
	{
		// Fill the scene colour once with the scene.
		FSceneViewFamilyContext Family(FSceneViewFamily::ConstructionValues(nullptr, FEngineShowFlags()));
		FSceneView::FInitOptions Options;
		Options.ViewFamily = &Family;
		Options.ViewRect = FIntRect(FIntPoint::ZeroValue, Size);
		Options.ViewOrigin = FVector(-600, 0, 200);
		Options.ViewRotation = FRotator(-10, 0, 0);
		FViewInfo View(Options);
		FRHICommandList CmdList(*Bench.Device);
		FRDGBuilder GraphBuilder(CmdList);
		AddScenePass(GraphBuilder, View, Bench.Scene, FScreenPassTexture(GraphBuilder.RegisterExternalTexture(Bench.SceneColor)));
		GraphBuilder.Execute();
	}

	const auto Register = [](const char* Name, const char* Prefix, bool bWarm, std::function<void(FRDGBuilder&, FViewInfo&, FSceneViewState&)> Build)
	{
		benchmark::RegisterBenchmark(Name, [Prefix, bWarm, Build](benchmark::State& S) { Run(S, Prefix, Build, bWarm); })
			->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->Iterations(5);
	};
	Register("CopyPass_1920x1080", "Copy", false, [](FRDGBuilder& GraphBuilder, FViewInfo&, FSceneViewState&)
	{
		FRDGTextureRef Out = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(Size, PF_FloatRGBA, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource), "CopyOut");
		AddCopyPass(GraphBuilder, G->ShaderMap, GraphBuilder.RegisterExternalTexture(G->SceneColor), Out);
	});
	// The post-processing with the LUT kept from the warm-up frame; only the tone mapper's pass is timed.
	Register("OwnTonemapper_1920x1080", "Tonemap", true, [](FRDGBuilder& GraphBuilder, FViewInfo& View, FSceneViewState&)
	{
		FSceneRenderer::RenderPostProcessing(GraphBuilder, View, FScreenPassTexture(GraphBuilder.RegisterExternalTexture(G->SceneColor)),
			FScreenPassRenderTarget(Output(GraphBuilder), FIntRect(FIntPoint::ZeroValue, Size), ERenderTargetLoadAction::ENoAction));
	});
	Register("OwnLUTPass_32x32x32", "CombineLUTs", false, [](FRDGBuilder& GraphBuilder, FViewInfo& View, FSceneViewState&)
	{
		const FCombineLUTForm Form = GetCombineLUTForm(View);
		AddCombineLUTPass(GraphBuilder, View, GetCombineLUTInputs(View, Form, false), GraphBuilder.CreateTexture(GetCombineLUTTextureDesc(Form), "LUT"));
	});
	// A steady frame: scene colour, exposure, bloom, the kept LUT, the tone mapper.
	Register("WholeFrame_1920x1080", "", true, [](FRDGBuilder& GraphBuilder, FViewInfo& View, FSceneViewState&)
	{
		FSceneViewFamily& Family = const_cast<FSceneViewFamily&>(*View.Family);
		FSceneRenderer::Render(GraphBuilder, Family, G->Scene, Output(GraphBuilder));
	});

	FMedianReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	const FString DeviceName = Bench.Device->GetDeviceName();
	Bench.SceneColor = nullptr;
	Scene.Reset();
	FScenePassShaders::Reset();
	GRenderTargetPool.FreeUnusedResources();
	Bench.Device.reset();
	benchmark::ClearRegisteredBenchmarks();

	// The bundled show, booted in-process: the loading screen and the first
	// programme steps run at a small size, then each timed frame at 1920x1080.
	{
		FEngineTestHarness::FOptions Options;
		Options.ProjectDir = BF_SOURCE_ROOT;
		Options.FixedFps = 60;
		Options.bRender = true;
		Options.ExtraCommandLine = "-nosound -ResX=320 -ResY=180";
		FEngineTestHarness Harness(Options);
		double FrameMs = 0;
		const int32 Listener = FEngineTrace::AddListener([&](const nlohmann::json& J) {
			if (J.value("event", "") == "GpuPass") FrameMs += J.value("ms", 0.0);
		});
		Harness.Tick(60 * 14); // bar 6 of the programme: a sequence plays, the garden shows
		FStringOutputDevice Ar;
		IConsoleManager::Get().ProcessUserConsoleInput(TEXT("r.SetRes 1920x1080w"), Ar);
		Harness.Tick(2);
		benchmark::RegisterBenchmark("BundledShowFrame_1920x1080", [&](benchmark::State& State) {
			for (auto _ : State)
			{
				FrameMs = 0;
				Harness.Tick(1);
				State.SetIterationTime(FrameMs * 1e-3);
			}
		})->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->Iterations(5);
		benchmark::RunSpecifiedBenchmarks(&Reporter);
		FEngineTrace::RemoveListener(Listener);
	}

	const double Copy = Reporter.Medians["CopyPass_1920x1080"];
	std::printf("\nDevice: %s\nMedian GPU time and ratio to the copy pass:\n", *DeviceName);
	for (const char* Name : {"CopyPass_1920x1080", "OwnTonemapper_1920x1080", "OwnLUTPass_32x32x32", "WholeFrame_1920x1080", "BundledShowFrame_1920x1080"})
	{
		const double Ms = Reporter.Medians[Name];
		std::printf("  %-28s %9.3f ms  %6.2fx\n", Name, Ms, Copy > 0 ? Ms / Copy : 0.0);
	}
	benchmark::Shutdown();
	std::fflush(stdout);
	return 0;
}
