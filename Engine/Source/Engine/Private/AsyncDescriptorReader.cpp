/*
 * Reads descriptor files on worker threads. Requests go into a heap under one mutex, a worker pops
 * the top one, reads it with the lock released and appends the result to a queue that the caller
 * polls.
 */
#include "AsyncDescriptorReader.h"
#include <algorithm>

namespace
{
struct FJobOrder
{
	template <typename J> bool operator()(const J& A, const J& B) const
	{
		return A.Priority != B.Priority ? A.Priority < B.Priority : A.Sequence > B.Sequence;
	}
};
}

FAsyncDescriptorReader::~FAsyncDescriptorReader()
{
	{
		std::lock_guard L(Mutex);
		bStop = true;
	}
	Wake.notify_all();
	for (std::thread& T : Threads) T.join();
}

void FAsyncDescriptorReader::Enqueue(const FString& PackageName, const FString& Filename, int32 Priority)
{
	{
		std::lock_guard L(Mutex);
		Queue.push_back({PackageName, Filename, Priority, NextSequence++});
		std::push_heap(Queue.begin(), Queue.end(), FJobOrder());
		// Threads start with the first request, so a manager that never loads costs nothing.
		if (Threads.empty())
			for (int32 I = 0; I < NumThreads; ++I) Threads.emplace_back([this] { Run(); });
	}
	Wake.notify_one();
}

bool FAsyncDescriptorReader::PopResult(FAssetDescriptor& Out)
{
	std::lock_guard L(Mutex);
	if (Done.empty()) return false;
	Out = std::move(Done.front());
	Done.pop_front();
	return true;
}

void FAsyncDescriptorReader::Run()
{
	for (;;)
	{
		FJob Job;
		{
			std::unique_lock L(Mutex);
			Wake.wait(L, [this] { return bStop || !Queue.empty(); });
			// Checked before the queue, so requests not yet started are dropped on shutdown, while
			// a read in progress finishes before join returns.
			if (bStop) return;
			std::pop_heap(Queue.begin(), Queue.end(), FJobOrder());
			Job = std::move(Queue.back());
			Queue.pop_back();
			// Raised under the same lock as the pop, so WaitUntilIdle cannot see an empty queue
			// while this read is unfinished.
			++Reading;
		}
		FAssetDescriptor D = FAssetDescriptor::Read(Job.PackageName, Job.Filename);
		{
			std::lock_guard L(Mutex);
			Done.push_back(std::move(D));
			--Reading;
		}
		Idle.notify_all();
	}
}

void FAsyncDescriptorReader::WaitUntilIdle()
{
	std::unique_lock L(Mutex);
	Idle.wait(L, [this] { return Threads.empty() || (Queue.empty() && Reading == 0); });
}
