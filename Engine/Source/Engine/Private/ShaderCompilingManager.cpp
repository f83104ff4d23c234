/*
 * Runs shader compile jobs on a pool of worker threads and their finish steps on the thread that
 * collects the results, normally at the end of a frame. A job moves from Pending through Running
 * to Done, and Mutex guards all three along with the stop flag. The asset compiling manager and
 * the material interface build on this: one waits for the jobs and counts them, the other asks a
 * registered function to submit them.
 */
#include "ShaderCompilingManager.h"
#include "AssetCompilingManager.h"
#include "EngineTrace.h"
#include "Materials/MaterialInterface.h"
#include "Misc/CoreDelegates.h"
#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogShaderCompilers, Log, All);

FShaderCompilingManager* GShaderCompilingManager = &FShaderCompilingManager::Get();

FShaderCompilingManager& FShaderCompilingManager::Get()
{
	static FShaderCompilingManager M;
	return M;
}

FShaderCompilingManager::FShaderCompilingManager()
{
	FCoreDelegates::OnEndFrame().AddRaw(this, &FShaderCompilingManager::ProcessAsyncResults);
}

FShaderCompilingManager::~FShaderCompilingManager()
{
	{
		std::lock_guard L(Mutex);
		// Set under the lock so that a worker cannot miss it between testing its condition and
		// going to sleep.
		bStopping = true;
	}
	WorkReady.notify_all();
	for (std::thread& T : Workers) T.join();
}

void FShaderCompilingManager::WorkerLoop()
{
	for (;;)
	{
		FShaderCompileJob Job;
		{
			std::unique_lock L(Mutex);
			WorkReady.wait(L, [this] { return bStopping || !Pending.empty(); });
			// Stopping takes precedence over queued work, so jobs still in Pending at shutdown are
			// not run.
			if (bStopping) return;
			Job = std::move(Pending.front());
			Pending.pop_front();
			// Counted under the same lock as the removal, so that a waiting thread cannot see the
			// job in neither place and take it for finished.
			++Running;
		}
		// Runs without the lock, so that workers can compile in parallel.
		if (Job.Work) Job.Work();
		{
			std::lock_guard L(Mutex);
			--Running;
			Done.push_back(std::move(Job));
		}
		WorkDone.notify_all();
	}
}

void FShaderCompilingManager::SubmitJobs(TArray<FShaderCompileJob> Jobs)
{
	if (Jobs.IsEmpty()) return;
	{
		std::lock_guard L(Mutex);
		// The pool starts with the first jobs, so processes that compile nothing start no threads.
		if (Workers.empty())
		{
			// Leaves one hardware thread free: 8 give 7 workers. The call may return 0 when the
			// number is unknown, and the lower bound then gives 1.
			int32 N = std::max(1, (int32)std::thread::hardware_concurrency() - 1);
			for (int32 I = 0; I < N; ++I) Workers.emplace_back([this] { WorkerLoop(); });
		}
		for (FShaderCompileJob& J : Jobs) Pending.push_back(std::move(J));
	}
	WorkReady.notify_all();
}

int32 FShaderCompilingManager::GetNumRemainingJobs() const
{
	std::lock_guard L(Mutex);
	// Jobs whose work is done still count until their finish step is collected.
	return (int32)(Pending.size() + Done.size()) + Running;
}

void FShaderCompilingManager::ProcessAsyncResults()
{
	std::vector<FShaderCompileJob> Finished;
	{
		std::lock_guard L(Mutex);
		// Taking the list out lets the finish steps run without the lock; they may call
		// SubmitJobs, which locks the same mutex.
		Finished.swap(Done);
	}
	for (FShaderCompileJob& J : Finished)
		if (J.Finish) J.Finish();
}

void FShaderCompilingManager::FinishAllCompilation()
{
	for (;;)
	{
		{
			std::unique_lock L(Mutex);
			WorkDone.wait(L, [this] { return Pending.empty() && Running == 0; });
		}
		ProcessAsyncResults();
		// A finish step may submit follow-up jobs; wait for those too.
		std::lock_guard L(Mutex);
		if (Pending.empty() && Running == 0 && Done.empty()) return;
	}
}

FAssetCompilingManager& FAssetCompilingManager::Get()
{
	static FAssetCompilingManager M;
	return M;
}

void FAssetCompilingManager::FinishAllCompilation()
{
	// Read before the wait, as the count has dropped by the time it returns.
	int32 Outstanding = GShaderCompilingManager->GetNumRemainingJobs();
	GShaderCompilingManager->FinishAllCompilation();
	FEngineTrace::Event("CompilationFinished", {{"jobs", Outstanding}});
}

int32 FAssetCompilingManager::GetNumRemainingAssets() const { return GShaderCompilingManager->GetNumRemainingJobs(); }

std::function<void(UWorld*, EMaterialShaderPrecompileMode)>& UMaterialInterface::OnSubmitJobsForWorld()
{
	static std::function<void(UWorld*, EMaterialShaderPrecompileMode)> F;
	return F;
}

void UMaterialInterface::SubmitRemainingJobsForWorld(UWorld* World, EMaterialShaderPrecompileMode Mode)
{
	FEngineTrace::Event("ShaderCompileRequested", {{"mode", (int)Mode}});
	// With no world or no registered function the request is traced but nothing is submitted.
	if (World && OnSubmitJobsForWorld()) OnSubmitJobsForWorld()(World, Mode);
}

IMPLEMENT_UCLASS(UMaterialInterface, "/Script/Engine", CLASS_Abstract, nullptr)
{
}
