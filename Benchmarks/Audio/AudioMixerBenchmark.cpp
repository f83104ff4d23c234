// Mixing through the device's render path, as a real-time factor, with every
// heap allocation made on that path counted (there must be none).
#include "AudioDevice.h"
#include "NullAudioDevice.h"
#include "Sound/SoundBuffer.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

// The replaced global operators pair operator new with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
std::atomic<bool> GCounting{false};
std::atomic<uint64> GAllocations{0};

void* CountedAlloc(std::size_t Size, std::size_t Align)
{
	if (GCounting.load(std::memory_order_relaxed)) GAllocations.fetch_add(1, std::memory_order_relaxed);
	void* P = Align > alignof(std::max_align_t) ? std::aligned_alloc(Align, (Size + Align - 1) / Align * Align) : std::malloc(Size ? Size : 1);
	return P;
}
}

void* operator new(std::size_t Size) { if (void* P = CountedAlloc(Size, 0)) return P; throw std::bad_alloc(); }
void* operator new[](std::size_t Size) { if (void* P = CountedAlloc(Size, 0)) return P; throw std::bad_alloc(); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return CountedAlloc(Size, 0); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return CountedAlloc(Size, 0); }
void* operator new(std::size_t Size, std::align_val_t A) { if (void* P = CountedAlloc(Size, (std::size_t)A)) return P; throw std::bad_alloc(); }
void* operator new[](std::size_t Size, std::align_val_t A) { if (void* P = CountedAlloc(Size, (std::size_t)A)) return P; throw std::bad_alloc(); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete(void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }

namespace
{
constexpr int32 Rate = 48000;
constexpr int32 BlockFrames = 512;
uint64 GRenderAllocations = 0;

TSharedPtr<const FSoundBuffer> MakeStream(int32 Seconds)
{
	TArray<float> Samples((size_t)Rate * Seconds * 2);
	for (size_t I = 0; I < Samples.size(); ++I) Samples[I] = 0.4f * (float)std::sin(0.0131 * (double)(I / 2) + (double)(I % 2));
	return FSoundBuffer::FromSamples(std::move(Samples), 2, Rate, Rate, "stream");
}

// Exposes the render path of the null device.
class FBenchDevice : public FNullAudioDevice
{
public:
	using FNullAudioDevice::FNullAudioDevice;
	void Render(float* Out, int32 Frames) { RenderBlock(Out, Frames); }
};

// Mixes Voices copies of a stereo 48 kHz stream; with bClock a 133.7 BPM clock
// ticks and sends a metronome event every beat.
void MixStreams(benchmark::State& State, bool bClock)
{
	const int32 Voices = (int32)State.range(0);
	const TSharedPtr<const FSoundBuffer> Stream = MakeStream(30);
	FAudioDeviceSettings Settings;
	Settings.NumVoices = Voices;
	FBenchDevice Device(Settings);
	if (bClock)
	{
		FQuartzClockManager& Clocks = Device.GetClockManager();
		Clocks.CreateClock("Bench", FQuartzClockSettings{}, false);
		Clocks.SetBeatsPerMinute("Bench", FQuartzQuantizationBoundary{}, 133.7f);
		Clocks.SubscribeToQuantizationEvent("Bench", EQuartzCommandQuantization::Beat, [](const FAudioEvent&) {});
		Clocks.SubscribeToQuantizationEvent("Bench", EQuartzCommandQuantization::SixteenthNote, [](const FAudioEvent&) {});
		Clocks.StartClock("Bench");
	}
	std::vector<float> Out(2 * BlockFrames);
	// Blocks until the stream has played out, so its voice is free for the next run.
	const int64 BlocksPerStream = (Stream->GetNumFrames() + BlockFrames - 1) / BlockFrames;
	int64 Frames = 0;
	uint64 Allocations = 0;
	int64 Left = 0;
	for (auto _ : State)
	{
		if (Left == 0)
		{
			// Game-thread work between runs of the stream: restart the voices, take the events.
			State.PauseTiming();
			Device.PumpEvents();
			for (int32 V = 0; V < Voices; ++V) Device.PlaySound(Stream, FAudioPlayParams{});
			Left = BlocksPerStream;
			State.ResumeTiming();
		}
		const uint64 Before = GAllocations.load(std::memory_order_relaxed);
		GCounting.store(true, std::memory_order_relaxed);
		Device.Render(Out.data(), BlockFrames);
		GCounting.store(false, std::memory_order_relaxed);
		Allocations += GAllocations.load(std::memory_order_relaxed) - Before;
		benchmark::DoNotOptimize(Out.data());
		Frames += BlockFrames;
		--Left;
	}
	GRenderAllocations += Allocations;
	State.counters["RealTimeFactor"] = benchmark::Counter((double)Frames / Rate, benchmark::Counter::kIsRate);
	State.counters["RenderAllocs"] = (double)Allocations;
}

void BM_MixStereoStream(benchmark::State& State) { MixStreams(State, false); }
void BM_MixStereoStreamWithClock(benchmark::State& State) { MixStreams(State, true); }

// The least any mix can do: one stereo stream copied with a gain.
void BM_CopyStreamBaseline(benchmark::State& State)
{
	const TSharedPtr<const FSoundBuffer> Stream = MakeStream(30);
	std::vector<float> Out(2 * BlockFrames);
	const int64 Blocks = Stream->GetNumFrames() / BlockFrames;
	int64 Block = 0, Frames = 0;
	for (auto _ : State)
	{
		const float* Src = Stream->GetData() + 2 * BlockFrames * Block;
		for (int32 I = 0; I < 2 * BlockFrames; ++I) Out[(size_t)I] = Src[I] * 0.8f;
		benchmark::DoNotOptimize(Out.data());
		Block = (Block + 1) % Blocks;
		Frames += BlockFrames;
	}
	State.counters["RealTimeFactor"] = benchmark::Counter((double)Frames / Rate, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CopyStreamBaseline)->UseRealTime();
BENCHMARK(BM_MixStereoStream)->Arg(1)->Arg(32)->UseRealTime();
BENCHMARK(BM_MixStereoStreamWithClock)->Arg(1)->UseRealTime();

// Keeps each run's time per block to print ratios against the baseline.
class FRatioReporter : public benchmark::ConsoleReporter
{
public:
	std::map<std::string, double> NsPerBlock;
	void ReportRuns(const std::vector<Run>& Runs) override
	{
		for (const Run& R : Runs)
			if (!R.error_occurred) NsPerBlock[R.benchmark_name()] = R.GetAdjustedRealTime();
		ConsoleReporter::ReportRuns(Runs);
	}
};
}

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	// The counter must see an allocation for its zero to mean anything.
	GCounting = true;
	delete new int(1);
	GCounting = false;
	if (GAllocations.exchange(0) != 1)
	{
		std::fprintf(stderr, "allocation counter does not count\n");
		return 2;
	}
	FRatioReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	const auto Base = Reporter.NsPerBlock.find("BM_CopyStreamBaseline/real_time");
	if (Base != Reporter.NsPerBlock.end())
		for (const auto& [Name, Ns] : Reporter.NsPerBlock)
			if (Name != Base->first) std::printf("%-40s %.2fx the baseline's time per block\n", Name.c_str(), Ns / Base->second);
	std::printf("heap allocations on the render path: %llu\n", (unsigned long long)GRenderAllocations);
	benchmark::Shutdown();
	return GRenderAllocations == 0 ? 0 : 1;
}
