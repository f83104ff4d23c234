/*
 * Checks that shader jobs do their work off the submitting thread, while their finish steps wait
 * for that thread to finish all compilation or to end a frame. The last test checks that a request
 * for a world reaches the registered provider and shows up in the trace. The job tests share one
 * process-wide manager.
 */
#include <gtest/gtest.h>
#include "AssetCompilingManager.h"
#include "EngineTrace.h"
#include "Materials/MaterialInterface.h"
#include "Misc/CoreDelegates.h"
#include "ShaderCompilingManager.h"
#include <atomic>
#include <chrono>
#include <thread>

TEST(ShaderCompilingManager, FinishAllWaitsForWorkAndFinishesOnTheCallingThread)
{
	FShaderCompilingManager& M = FShaderCompilingManager::Get();
	// Atomic because the workers raise it; Finished can be a plain int because the finish steps
	// are expected on the calling thread.
	std::atomic<int> Worked{0};
	int Finished = 0;
	std::thread::id Caller = std::this_thread::get_id();
	bool bFinishOnCaller = true, bWorkOffCaller = true;
	TArray<FShaderCompileJob> Jobs;
	for (int I = 0; I < 16; ++I)
		Jobs.Add({FString::Printf("job%d", I),
		          [&] {
			          // The pause helps to keep jobs outstanding until the count is checked after
			          // submitting.
			          std::this_thread::sleep_for(std::chrono::milliseconds(5));
			          if (std::this_thread::get_id() == Caller) bWorkOffCaller = false;
			          ++Worked;
		          },
		          [&] {
			          if (std::this_thread::get_id() != Caller) bFinishOnCaller = false;
			          ++Finished;
			          // A finish step that submits a follow-up is waited for as well.
			          if (Finished == 16) M.SubmitJobs({{"follow-up", [&] { ++Worked; }, [&] { ++Finished; }}});
		          }});
	M.SubmitJobs(std::move(Jobs));
	EXPECT_GT(M.GetNumRemainingJobs(), 0);
	FAssetCompilingManager::Get().FinishAllCompilation();
	// 16 jobs plus the follow-up submitted by the sixteenth finish step make 17.
	EXPECT_EQ(Worked.load(), 17);
	EXPECT_EQ(Finished, 17);
	EXPECT_TRUE(bFinishOnCaller);
	EXPECT_TRUE(bWorkOffCaller);
	EXPECT_EQ(M.GetNumRemainingJobs(), 0);
	EXPECT_GE(M.GetNumWorkers(), 1);
}

TEST(ShaderCompilingManager, ResultsAreFinishedAtTheEndOfAFrame)
{
	FShaderCompilingManager& M = FShaderCompilingManager::Get();
	std::atomic<bool> bWorked{false};
	bool bFinished = false;
	M.SubmitJobs({{"one", [&] { bWorked = true; }, [&] { bFinished = true; }}});
	while (!bWorked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
	// bWorked is set inside the work step, so the worker gets a moment to hand over its result
	// before the check that nothing finishes unasked.
	std::this_thread::sleep_for(std::chrono::milliseconds(2));
	EXPECT_FALSE(bFinished);
	FCoreDelegates::OnEndFrame().Broadcast();
	EXPECT_TRUE(bFinished);
}

TEST(ShaderCompilingManager, WorldRequestReachesTheRegisteredProviderAndIsTraced)
{
	TArray<FString> Events;
	int32 H = FEngineTrace::AddListener([&](const nlohmann::json& J) { Events.Add(FString(J["event"].get<std::string>())); });
	int Mode = -1;
	UWorld* Seen = nullptr;
	UMaterialInterface::OnSubmitJobsForWorld() = [&](UWorld* W, EMaterialShaderPrecompileMode M) { Seen = W; Mode = (int)M; };
	// Only the pointer value matters: the provider stores it and the test compares it, so no real
	// world is needed.
	UWorld* FakeWorld = reinterpret_cast<UWorld*>(&Mode);
	UMaterialInterface::SubmitRemainingJobsForWorld(FakeWorld, EMaterialShaderPrecompileMode::Default);
	// A null world is traced as well but does not reach the provider, or Seen would end as null.
	UMaterialInterface::SubmitRemainingJobsForWorld(nullptr, EMaterialShaderPrecompileMode::Default);
	FAssetCompilingManager::Get().FinishAllCompilation();
	// The provider refers to locals of this test and must be gone before they are.
	UMaterialInterface::OnSubmitJobsForWorld() = nullptr;
	FEngineTrace::RemoveListener(H);
	EXPECT_EQ(Seen, FakeWorld);
	EXPECT_EQ(Mode, 1);
	EXPECT_EQ(Events, (TArray<FString>{"ShaderCompileRequested", "ShaderCompileRequested", "CompilationFinished"}));
}
