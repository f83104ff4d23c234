#pragma once
#include "AssetDescriptor.h"
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Worker threads that read and parse descriptor files; the game thread takes
// the results. Higher priorities are read first, equal ones in request order.
class FAsyncDescriptorReader
{
public:
	explicit FAsyncDescriptorReader(int32 InNumThreads = 2) : NumThreads(InNumThreads) {}
	~FAsyncDescriptorReader();
	FAsyncDescriptorReader(const FAsyncDescriptorReader&) = delete;
	FAsyncDescriptorReader& operator=(const FAsyncDescriptorReader&) = delete;

	void Enqueue(const FString& PackageName, const FString& Filename, int32 Priority);
	// A finished read, if there is one; never blocks.
	bool PopResult(FAssetDescriptor& Out);
	// Blocks until every read enqueued so far has finished.
	void WaitUntilIdle();

private:
	struct FJob
	{
		FString PackageName;
		FString Filename;
		int32 Priority = 0;
		uint64 Sequence = 0;
	};
	void Run();

	const int32 NumThreads;
	std::mutex Mutex;
	std::condition_variable Wake;
	std::condition_variable Idle;
	int32 Reading = 0;
	std::vector<FJob> Queue; // a heap: highest priority, then lowest sequence, on top
	std::deque<FAssetDescriptor> Done;
	std::vector<std::thread> Threads;
	uint64 NextSequence = 0;
	bool bStop = false;
};
