// The easing pool's per-frame step over a full pool, and the add-step-remove
// cycle of a short-lived entry; both must run without heap allocations.
#define BF_COUNT_ALLOCATIONS
#include "AllocationCounter.h"
#include <benchmark/benchmark.h>
#include "MedianReporter.h"
#include <cstdio>
#include <map>
#include <string>
#include "EaseCurves.h"
#include "EasingPool.h"
#include "EasingBenchListener.h"
#include "quilvaneBpEasingAction.h"

namespace
{
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int32 Entries = FEasingPool::Capacity;
constexpr EDemoEaseType Curve = EDemoEaseType::InOutCubic;

// Reports allocations per iteration and turns any into an error.
struct FAllocationCheck
{
	explicit FAllocationCheck(benchmark::State& InState, bool bRequireNone = true) : State(InState), bRequire(bRequireNone) {}
	~FAllocationCheck()
	{
		const long long N = AllocationCounter::Now() - Before;
		State.counters["allocs_per_iter"] = benchmark::Counter(double(N) / double(State.iterations()));
		if (bRequire && N != 0) State.SkipWithError("heap allocations in the measured loop");
	}
	benchmark::State& State;
	bool bRequire;
	long long Before = AllocationCounter::Now();
};

// The least work a step can do per entry: one ease curve.
void BM_EaseAlphaBaseline(benchmark::State& State)
{
	float X[Entries];
	for (int32 I = 0; I < Entries; ++I) X[I] = float(I) / Entries;
	float Sum = 0;
	FAllocationCheck Allocs(State);
	for (auto _ : State)
	{
		for (int32 I = 0; I < Entries; ++I)
		{
			benchmark::DoNotOptimize(X[I]);
			Sum += EaseAlpha(X[I], Curve);
		}
		benchmark::DoNotOptimize(Sum);
	}
}

void FillPool(float& Sink)
{
	FEasingPool::Empty();
	for (int32 I = 0; I < Entries; ++I)
	{
		FDemoEasingFunc F;
		F.Duration = 1.0f + 0.01f * I;
		F.EaseType = Curve;
		F.bPingPong = (I % 2) == 0;
		F.Loops = -1;
		F.bActive = true;
		F.ValueCallback.BindLambda([&Sink](float A) { Sink += A; });
		FEasingPool::Append(std::move(F));
	}
}

void BM_TickEasingPoolFull(benchmark::State& State)
{
	float Sink = 0;
	FillPool(Sink);
	{
		FAllocationCheck Allocs(State);
		for (auto _ : State)
		{
			TickEasingPool(FrameSeconds);
			benchmark::DoNotOptimize(Sink);
		}
	}
	if (FEasingPool::Num() != Entries) State.SkipWithError("entries left the pool");
	FEasingPool::Empty();
}

// The same step with the pool's entries owned by float actions whose Tick has no listener.
void BM_TickEasingPoolFullOfActions(benchmark::State& State)
{
	FEasingPool::Empty();
	TArray<UquilvaneBpEasingActionFloat*> Actions;
	for (int32 I = 0; I < Entries; ++I)
	{
		UquilvaneBpEasingActionFloat* A = UquilvaneBpEasingActionFloat::EaseFloat(0, 1, Curve, 1.0f + 0.01f * I, (I % 2) == 0, -1);
		A->AddToRoot();
		A->Activate();
		Actions.Add(A);
	}
	{
		FAllocationCheck Allocs(State);
		for (auto _ : State) TickEasingPool(FrameSeconds);
	}
	FEasingPool::Empty();
	for (UquilvaneBpEasingActionFloat* A : Actions) A->RemoveFromRoot();
}

// Informational: a Tick listener bound by name goes through the reflected
// broadcast, which is the object system's cost rather than the pool's.
void BM_TickEasingPoolFullOfActionsWithListeners(benchmark::State& State)
{
	FEasingPool::Empty();
	UEasingBenchListener* L = NewObject<UEasingBenchListener>();
	L->AddToRoot();
	TArray<UquilvaneBpEasingActionFloat*> Actions;
	for (int32 I = 0; I < Entries; ++I)
	{
		UquilvaneBpEasingActionFloat* A = UquilvaneBpEasingActionFloat::EaseFloat(0, 1, Curve, 1.0f + 0.01f * I, (I % 2) == 0, -1);
		A->AddToRoot();
		A->Tick.AddDynamicByName(L, "OnFloat");
		A->Activate();
		Actions.Add(A);
	}
	{
		FAllocationCheck Allocs(State, /*bRequireNone*/ false);
		for (auto _ : State) TickEasingPool(FrameSeconds);
	}
	FEasingPool::Empty();
	for (UquilvaneBpEasingActionFloat* A : Actions) A->RemoveFromRoot();
	L->RemoveFromRoot();
}

// An entry appended, stepped to its end in one step and removed by it.
void BM_AddStepRemove(benchmark::State& State)
{
	FEasingPool::Empty();
	float Sink = 0;
	int32 Completed = 0;
	{
		FAllocationCheck Allocs(State);
		for (auto _ : State)
		{
			FDemoEasingFunc F;
			F.Duration = FrameSeconds * 0.5f;
			F.EaseType = Curve;
			F.bActive = true;
			F.ValueCallback.BindLambda([&Sink](float A) { Sink += A; });
			F.CompletionCallback.BindLambda([&Completed] { ++Completed; });
			FEasingPool::Append(std::move(F));
			TickEasingPool(FrameSeconds);
			benchmark::DoNotOptimize(Sink);
		}
	}
	if (FEasingPool::Num() != 0 || Completed != (int32)State.iterations()) State.SkipWithError("the entry did not complete in its step");
}

BENCHMARK(BM_EaseAlphaBaseline)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickEasingPoolFull)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickEasingPoolFullOfActions)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickEasingPoolFullOfActionsWithListeners)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AddStepRemove)->Repetitions(9)->ReportAggregatesOnly(true);

}

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	// The counter must see an allocation for its zero to mean anything.
	const long long Before = AllocationCounter::Now();
	int* volatile Probe = new int(1);
	delete Probe;
	if (AllocationCounter::Now() - Before != 1)
	{
		std::fprintf(stderr, "allocation counter does not count\n");
		return 2;
	}
	FMedianReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	// Every benchmark but the cycle works on a full pool (or as many curves).
	const auto Base = Reporter.Medians.find("BM_EaseAlphaBaseline");
	for (const auto& [Name, Ns] : Reporter.Medians)
	{
		if (Name == "BM_AddStepRemove") std::printf("%-48s median %.1f ns per cycle\n", Name.c_str(), Ns);
		else std::printf("%-48s median %.2f ns per entry", Name.c_str(), Ns / Entries);
		if (Base != Reporter.Medians.end() && Name != Base->first) std::printf(", %.2fx the baseline", Ns / Base->second);
		std::printf("\n");
	}
	benchmark::Shutdown();
	return 0;
}
