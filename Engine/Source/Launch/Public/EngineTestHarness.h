#pragma once
#include "InputCoreTypes.h"
#include "LaunchEngineLoop.h"
#include <functional>

class UGameEngine;
class UGameInstance;
class UWorld;

// Boots the engine in-process on a project folder (fixture content made by a
// test), in fixed step with an off-screen viewport, runs frames when asked and
// shuts down so that the next harness starts from a fresh engine.
class FEngineTestHarness
{
public:
	struct FOptions
	{
		// Holds the project descriptor (written when missing), Config/ and Content/.
		FString ProjectDir;
		int32 FixedFps = 30;
		bool bCreateViewport = true;
		bool bOpenDefaultMap = true;
		// Renders every frame off-screen on a Vulkan device; else -nullrhi.
		bool bRender = false;
		// More switches, such as "-quilvane -trace=out.jsonl".
		FString ExtraCommandLine;
	};

	explicit FEngineTestHarness(const FOptions& Options);
	~FEngineTestHarness();
	FEngineTestHarness(const FEngineTestHarness&) = delete;
	FEngineTestHarness& operator=(const FEngineTestHarness&) = delete;

	bool IsRunning() const { return Loop.IsRunning(); }
	// Runs frames; stops early when the engine is asked to exit.
	void Tick(int32 Frames = 1);
	// Runs frames until Done holds (checked before each); false when MaxFrames ran out.
	bool TickUntil(const std::function<bool()>& Done, int32 MaxFrames);
	// Opens a map in the game context now, as the engine does at travel.
	bool OpenMap(const FString& URL, FString* OutError = nullptr);
	bool IsExitRequested() const;
	// Keys, seen from the next frame on: an event as the window sends it, or a
	// tap (pressed in the first frame reaching GameTime, released in the next).
	void InjectKeyEvent(const FKey& Key, bool bPressed);
	void ScheduleKeyTap(const FKey& Key, double GameTime);
	// Shuts the engine down (once) and returns its exit code.
	int32 Shutdown();

	UGameEngine* GetEngine() const { return Loop.GetEngine(); }
	UGameInstance* GetGameInstance() const;
	UWorld* GetWorld() const { return Loop.GetGameWorld(); }
	FEngineLoop& GetLoop() { return Loop; }

private:
	FEngineLoop Loop;
	int32 ExitCode = 0;
	bool bShutDown = false;
};
