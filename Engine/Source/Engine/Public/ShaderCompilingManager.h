#pragma once
#include "CoreMinimal.h"
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One compilation job: Work runs on a worker thread; Finish runs afterwards
// on the game thread (the compiled result is handed over there).
struct FShaderCompileJob
{
	FString Name;
	std::function<void()> Work;
	std::function<void()> Finish;
};

// Owns the outstanding shader compilations and the worker pool that runs them.
class FShaderCompilingManager
{
public:
	static FShaderCompilingManager& Get();
	~FShaderCompilingManager();

	void SubmitJobs(TArray<FShaderCompileJob> Jobs);
	// Jobs submitted and not yet finished on the game thread.
	int32 GetNumRemainingJobs() const;
	bool IsCompiling() const { return GetNumRemainingJobs() > 0; }
	// Game thread: runs the finish step of every job whose work is done.
	void ProcessAsyncResults();
	// Game thread: blocks until every outstanding job is worked and finished.
	void FinishAllCompilation();
	int32 GetNumWorkers() const { std::lock_guard L(Mutex); return (int32)Workers.size(); }

private:
	FShaderCompilingManager();
	void WorkerLoop();

	mutable std::mutex Mutex;
	std::condition_variable WorkReady;
	std::condition_variable WorkDone;
	std::deque<FShaderCompileJob> Pending;
	std::vector<FShaderCompileJob> Done;
	int32 Running = 0;
	bool bStopping = false;
	std::vector<std::thread> Workers;
};

extern FShaderCompilingManager* GShaderCompilingManager;
