#pragma once
#include "CoreMinimal.h"
#include <chrono>

class UGameEngine;
class UWorld;

// Start-up, the frame loop and shut-down of the engine. One loop runs at a
// time in a process; after Exit a new one may start.
class FEngineLoop
{
public:
	FEngineLoop() = default;
	FEngineLoop(const FEngineLoop&) = delete;
	FEngineLoop& operator=(const FEngineLoop&) = delete;

	// Command line, paths, log file, trace, project and plug-in descriptors,
	// configuration and console variables, and the modules up to the default
	// phases. Non-zero when the engine cannot start.
	int32 PreInit(const FString& ProjectFile, const FString& CommandLine);
	// The same from the program's arguments (see ResolveProjectFile).
	int32 PreInit(int32 ArgC, const char* const* ArgV);
	// The engine, its subsystems, the game instance, the viewport (when
	// wanted), the post-engine-init modules, then the default map.
	int32 Init(bool bCreateViewport = true, bool bOpenDefaultMap = true);
	// One frame: time step, frame hooks, travel, world tick, messages, garbage.
	void Tick();
	// An exit was requested or a safety limit (-maxframes, -maxseconds) was reached.
	bool ShouldExit() const;
	// Ends play, subsystems, game instance, modules; collects garbage; closes
	// the trace and the log. Returns the exit code: 0 after a requested quit.
	int32 Exit();

	bool IsFixedStep() const { return bFixedStep; }
	uint64 GetFrameCount() const { return FrameCount; }
	// Seconds of frame time since the loop started.
	double GetGameTime() const { return GameTime; }
	UGameEngine* GetEngine() const;
	UWorld* GetGameWorld() const;
	bool IsRunning() const { return bInitialised; }
	// Logs the loaded modules and the reflected classes of each package.
	void LogRegistrations() const;

	// The descriptor named by the first argument when it ends in ".uproject",
	// else the project in the source tree. The rest are switches.
	static FString ResolveProjectFile(int32 ArgC, const char* const* ArgV, int32& OutFirstSwitch);

private:

	bool bPreInitialised = false;
	bool bInitialised = false;
	bool bFixedStep = false;
	double FixedDeltaTime = 0.0;
	uint64 FrameCount = 0;
	double GameTime = 0.0;
	int64 MaxFrames = 0;
	double MaxSeconds = 0.0;
	bool bLimitReached = false;
	std::chrono::steady_clock::time_point StartTime;
	std::chrono::steady_clock::time_point LastFrameTime;
};

// The program: the first argument may be a project descriptor (".uproject"),
// engine switches follow.
int32 GuardedMain(int32 ArgC, const char* const* ArgV);
