// Delegate copy and execution, and a garbage collection over 100,000 objects.
#define BF_COUNT_ALLOCATIONS
#include "AllocationCounter.h"
#include <benchmark/benchmark.h>
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "UObject/Reflection.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// Target for the raw-method delegate. The delegate is given its address, so the target has to
// outlive it.
struct FTarget
{
	int Value = 0;
	void Add(int V) { Value += V; }
};

void BM_DelegateExecuteSmallLambda(benchmark::State& State)
{
	int Sum = 0;
	auto D = TDelegate<void(int)>::CreateLambda([&Sum](int V) { Sum += V; });
	// The counter is read after the delegate has been built, so an allocation made by binding it
	// is not charged to the calls.
	long long Before = AllocationCounter::Now();
	for (auto _ : State)
	{
		D.Execute(1);
		// Sum is made visible to the compiler as used; otherwise it could fold the additions
		// together or drop them.
		benchmark::DoNotOptimize(Sum);
	}
	// Dividing the difference by the iteration count gives a per-call figure: 0 means no
	// allocation in the loop, 1 means one for each call.
	State.counters["allocs_per_call"] = benchmark::Counter(double(AllocationCounter::Now() - Before) / double(State.iterations()));
}
BENCHMARK(BM_DelegateExecuteSmallLambda)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DelegateExecuteRawMethod(benchmark::State& State)
{
	FTarget T;
	// Same call shape as the small lambda, but through an object pointer and a member function, so
	// the two timings can be compared directly.
	auto D = TDelegate<void(int)>::CreateRaw(&T, &FTarget::Add);
	long long Before = AllocationCounter::Now();
	for (auto _ : State)
	{
		D.Execute(1);
		benchmark::DoNotOptimize(T.Value);
	}
	State.counters["allocs_per_call"] = benchmark::Counter(double(AllocationCounter::Now() - Before) / double(State.iterations()));
}
BENCHMARK(BM_DelegateExecuteRawMethod)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DelegateCopySmallLambda(benchmark::State& State)
{
	int Sum = 0;
	auto D = TDelegate<void(int)>::CreateLambda([&Sum](int V) { Sum += V; });
	long long Before = AllocationCounter::Now();
	for (auto _ : State)
	{
		// The copy dies at the end of the iteration, so the time covers construction and
		// destruction, and the allocation count covers whatever the copy needed.
		TDelegate<void(int)> Copy(D);
		benchmark::DoNotOptimize(Copy);
	}
	State.counters["allocs_per_copy"] = benchmark::Counter(double(AllocationCounter::Now() - Before) / double(State.iterations()));
}
BENCHMARK(BM_DelegateCopySmallLambda)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DelegateCopyLargeLambda(benchmark::State& State)
{
	// The lambda captures the whole array by value, so its state is 256 bytes against a single
	// reference in the small case. Comparing allocs_per_copy between the two shows what the
	// capture size costs.
	char Big[256] = {1};
	auto D = TDelegate<int()>::CreateLambda([Big] { return (int)Big[0]; });
	long long Before = AllocationCounter::Now();
	for (auto _ : State)
	{
		TDelegate<int()> Copy(D);
		benchmark::DoNotOptimize(Copy);
	}
	State.counters["allocs_per_copy"] = benchmark::Counter(double(AllocationCounter::Now() - Before) / double(State.iterations()));
}
BENCHMARK(BM_DelegateCopyLargeLambda)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MulticastBroadcast8(benchmark::State& State)
{
	TMulticastDelegate<void(int)> M;
	int Sum = 0;
	// Eight bindings add to the same Sum, so one Broadcast(1) raises it by 8. The reported time
	// and allocations are for the whole broadcast, not for one binding.
	for (int I = 0; I < 8; ++I) M.AddLambda([&Sum](int V) { Sum += V; });
	long long Before = AllocationCounter::Now();
	for (auto _ : State)
	{
		M.Broadcast(1);
		benchmark::DoNotOptimize(Sum);
	}
	State.counters["allocs_per_call"] = benchmark::Counter(double(AllocationCounter::Now() - Before) / double(State.iterations()));
}
BENCHMARK(BM_MulticastBroadcast8)->Repetitions(5)->ReportAggregatesOnly(true);

// A collection over 100,000 objects: 50,000 reachable from a rooted node
// through a reflected array, 50,000 unreachable and freed.
class UBenchNode : public UObject
{
	DECLARE_UCLASS(UBenchNode, UObject)
public:
	TArray<UBenchNode*> Children;
};
IMPLEMENT_UCLASS(UBenchNode, "/Script/Benchmarks", CLASS_None, nullptr)
{
	// Registering the array is what lets the collector follow it from the root. Without this line
	// the children would count as unreachable and be freed by the first collection.
	BF_PROPERTY(Children, CPF_None);
}

void BM_CollectGarbage100k(benchmark::State& State)
{
	UBenchNode* Root = NewObject<UBenchNode>();
	Root->AddToRoot();
	// The reachable half is built once, before the loop, because it survives the collections.
	for (int I = 0; I < 50000; ++I) Root->Children.Add(NewObject<UBenchNode>());
	for (auto _ : State)
	{
		State.PauseTiming();
		// The garbage has to be made anew for each iteration, since the previous collection freed
		// it. Timing is paused so that creating 50,000 objects is not measured as collection time.
		for (int I = 0; I < 50000; ++I) NewObject<UBenchNode>();
		State.counters["objects_before"] = GetNumObjects();
		State.ResumeTiming();
		CollectGarbage();
	}
	// Read after the last collection. Set against objects_before, it shows that the unreachable
	// nodes really went away.
	State.counters["objects_after"] = GetNumObjects();
}
BENCHMARK(BM_CollectGarbage100k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_MAIN();
