// GPU time of a plain copy compute pass against a 9-tap filter pass at
// 1920x1080, measured with timestamps; prints the medians and their ratio.
#include "RHICommandList.h"
#include "ShaderCompiler.h"
#include "VulkanDevice.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace
{
constexpr uint32 Width = 1920, Height = 1080;

struct FBenchState
{
	// Declared first and so destroyed last: when main returns early, the shaders and textures
	// below are released while their device still exists.
	TUniquePtr<FVulkanDevice> Device;
	FTextureRHIRef Input, Output;
	FShaderRHIRef Copy, NineTap;
	FRHISamplerState* Sampler = nullptr;
};
// Points at the local in main. It has to be set before Compile or RunPass is called, since both
// reach the device through it.
FBenchState* GState = nullptr;

FShaderRHIRef Compile(FShaderCompiler& Compiler, const char* Entry)
{
	FShaderCompilerInput In;
	In.VirtualSourceFilePath = "/Bench/CopyAndNineTap.usf";
	In.EntryPointName = Entry;
	In.Frequency = SF_Compute;
	FShaderCompilerOutput Out;
	// A failed compile yields a null shader; main checks both shaders, together with the textures
	// and the sampler, before any pass runs.
	if (!Compiler.Compile(In, Out)) return nullptr;
	return GState->Device->CreateShader(Out, Entry);
}

// Both shaders run through this same function with identical bindings and dispatch size, so the
// difference in time comes from the shader alone.
void RunPass(benchmark::State& State, FRHIShader* Shader)
{
	FRHICommandList CmdList(*GState->Device);
	for (auto _ : State)
	{
		// The states are requested again in each iteration, ahead of the dispatch that reads Input
		// and writes Output.
		CmdList.Transition(GState->Input.Get(), ERHIAccess::SRVCompute);
		CmdList.Transition(GState->Output.Get(), ERHIAccess::UAVCompute);
		CmdList.SetComputeShader(Shader);
		FRHIShaderParameters Params;
		Params.SetTexture("Input", GState->Input.Get());
		Params.SetSampler("InputSampler", GState->Sampler);
		Params.SetUAV("Output", GState->Output.Get());
		// The size of one texel in texture coordinates, which turns a pixel offset into a sampling
		// offset.
		Params.SetFloats("InvSize", {1.0f / Width, 1.0f / Height});
		const uint32 Size[2] = {Width, Height};
		Params.SetValue("Size", Size, sizeof(Size));
		CmdList.SetShaderParameters(Shader, Params);
		CmdList.BeginGPUTimer("Pass");
		// Rounds up to whole groups of 8 by 8 pixels: 1920 gives 240 groups and 1080 gives 135.
		// The timer encloses just this dispatch, not the transitions or the parameter setup.
		CmdList.DispatchComputeShader((Width + 7) / 8, (Height + 7) / 8, 1);
		CmdList.EndGPUTimer();
		CmdList.Submit();
		// The timings are read after Submit, and index 0 is the one timer opened in this
		// iteration. The benchmark library expects seconds, hence the factor from milliseconds.
		State.SetIterationTime(CmdList.GetGPUTimings()[0].Milliseconds * 1e-3);
	}
}

// Keeps the median of every benchmark as the console shows it.
class FMedianReporter : public benchmark::ConsoleReporter
{
public:
	std::map<std::string, double> MediansMs;
	void ReportRuns(const std::vector<Run>& Runs) override
	{
		ConsoleReporter::ReportRuns(Runs);
		// Only the aggregate named median is kept, under the bare benchmark name without suffixes.
		// Both benchmarks report in milliseconds, so their values are stored with a factor of 1.
		for (const Run& R : Runs)
			if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
				MediansMs[R.run_name.function_name] = R.GetAdjustedRealTime() * (R.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
	}
};
}

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	FBenchState State;
	GState = &State;
	State.Device = FVulkanDevice::Create(FVulkanDeviceCreateInfo());
	if (!State.Device) return 1;
	AddShaderSourceDirectoryMapping("/Bench", BF_BENCH_DATA_DIR "/Shaders");
	FShaderCompiler Compiler;
	State.Copy = Compile(Compiler, "CopyCS");
	State.NineTap = Compile(Compiler, "NineTapCS");
	State.Input = State.Device->CreateTexture(FRHITextureDesc::Create2D(Width, Height, PF_FloatRGBA, ETextureCreateFlags::ShaderResource));
	State.Output = State.Device->CreateTexture(FRHITextureDesc::Create2D(Width, Height, PF_FloatRGBA, ETextureCreateFlags::UAV));
	State.Sampler = State.Device->GetSamplerState(FSamplerStateInitializerRHI(SF_Bilinear));
	if (!State.Copy || !State.NineTap || !State.Input || !State.Output || !State.Sampler) return 1;

	// A smooth HDR ramp as input (half floats).
	std::vector<uint16> Texels((size_t)Width * Height * 4);
	for (uint32 Y = 0; Y < Height; ++Y)
		for (uint32 X = 0; X < Width; ++X)
			for (uint32 C = 0; C < 4; ++C)
			{
				// The divisor is 1920 + 4 * 1080 = 6240, so values run from 0 to just under 8. The
				// factor C + 1 gives each channel a different slope down the image.
				const float V = (float)(X + Y * (C + 1)) / (float)(Width + Height * 4) * 8.0f;
				uint32 Bits;
				std::memcpy(&Bits, &V, 4);
				// Moves the exponent from the 32-bit float bias of 127 to the half-float bias of
				// 15. For 1.0 the stored 127 becomes 15.
				const int32 Exp = (int32)((Bits >> 23) & 0xff) - 127 + 15;
				// Packs the exponent above the top 10 of the 23 mantissa bits, cutting off the
				// rest, so 1.0 becomes 0x3C00. There is no sign or overflow handling because the
				// ramp is never negative and stays below 8; zero, or a value too small for a
				// normal half, is written as 0.
				Texels[((size_t)Y * Width + X) * 4 + C] = V == 0.0f || Exp <= 0 ? 0 : (uint16)((Exp << 10) | ((Bits >> 13) & 0x3ff));
			}
	State.Device->UploadTexture(State.Input.Get(), Texels.data(), Texels.size() * sizeof(uint16));

	// The reported time is the GPU time handed over in RunPass, not CPU time. Each of the nine
	// repetitions averages ten passes, and the median is taken over the nine.
	benchmark::RegisterBenchmark("CopyPass_1920x1080", [](benchmark::State& S) { RunPass(S, GState->Copy.Get()); })
		->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->Iterations(10);
	benchmark::RegisterBenchmark("NineTapPass_1920x1080", [](benchmark::State& S) { RunPass(S, GState->NineTap.Get()); })
		->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->Iterations(10);
	FMedianReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	const double Copy = Reporter.MediansMs["CopyPass_1920x1080"];
	const double NineTap = Reporter.MediansMs["NineTapPass_1920x1080"];
	std::printf("\nDevice: %s\nMedian GPU time: copy %.3f ms, 9-tap %.3f ms, ratio 9-tap/copy %.2fx\n", State.Device->GetDeviceName(),
	            Copy, NineTap, Copy > 0 ? NineTap / Copy : 0.0);
	benchmark::Shutdown();
	// Shaders and textures are released before the device that created them. The sampler is a
	// plain pointer and is not released here.
	State.Copy.Reset();
	State.NineTap.Reset();
	State.Input.Reset();
	State.Output.Reset();
	State.Device.reset();
	return 0;
}
