// GPU time at 1920x1080, side by side in one run: a plain copy pass, the
// renderer's own tone mapper, its own LUT pass (32^3) and a whole frame of
// a small scene (scene colour, exposure, bloom, LUT, tone mapper); each as
// a ratio to the copy pass. Times are the graph's per-pass timestamps.
#include "GlobalShader.h"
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

class FMedianReporter : public benchmark::ConsoleReporter
{
public:
	std::map<std::string, double> MediansMs;
	void ReportRuns(const std::vector<Run>& Runs) override
	{
		ConsoleReporter::ReportRuns(Runs);
		for (const Run& R : Runs)
			if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
				MediansMs[R.run_name.function_name] = R.GetAdjustedRealTime() * (R.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
	}
};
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
	const double Copy = Reporter.MediansMs["CopyPass_1920x1080"];
	std::printf("\nDevice: %s\nMedian GPU time and ratio to the copy pass:\n", Bench.Device->GetDeviceName());
	for (const char* Name : {"CopyPass_1920x1080", "OwnTonemapper_1920x1080", "OwnLUTPass_32x32x32", "WholeFrame_1920x1080"})
	{
		const double Ms = Reporter.MediansMs[Name];
		std::printf("  %-26s %9.3f ms  %6.2fx\n", Name, Ms, Copy > 0 ? Ms / Copy : 0.0);
	}
	benchmark::Shutdown();
	std::fflush(stdout);
	Bench.SceneColor = nullptr;
	Scene.Reset();
	FScenePassShaders::Reset();
	GRenderTargetPool.FreeUnusedResources();
	Bench.Device.reset();
	return 0;
}
