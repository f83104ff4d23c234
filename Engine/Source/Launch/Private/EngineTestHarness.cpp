/*
 * Wraps one FEngineLoop so that code can boot an engine, step it frame by frame and shut it down.
 * The constructor runs PreInit and Init, and the tick methods then advance the loop while it is
 * running. Injected keys go to the shared FInputKeyState, not to the loop. The destructor calls
 * Shutdown, so an explicit call beforehand is optional.
 */
#include "EngineTestHarness.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "InputKeyState.h"
#include "Misc/App.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

FEngineTestHarness::FEngineTestHarness(const FOptions& Options)
{
	FString Dir = Options.ProjectDir;
	FPaths::NormalizeDirectoryName(Dir);
	const FString ProjectFile = FPaths::Combine(Dir, FString(FApp::GetProjectName()) + ".uproject");
	// PreInit refuses to start without a descriptor, so a folder that has none gets a minimal one.
	if (!FPaths::FileExists(ProjectFile))
		FFileHelper::SaveStringToFile("{ \"FileVersion\": 3, \"Modules\": [], \"Plugins\": [] }\n", *ProjectFile);
	FString CommandLine = FString::Printf("-fps=%d -RenderOffscreen -nosound ", Options.FixedFps > 0 ? Options.FixedFps : 30) +
		(Options.bRender ? FString() : FString("-nullrhi ")) + Options.ExtraCommandLine;
	// After a failed PreInit the loop is not running, so Tick and TickUntil run no frames.
	if (Loop.PreInit(ProjectFile, CommandLine) != 0) return;
	Loop.Init(Options.bCreateViewport, Options.bOpenDefaultMap);
}

FEngineTestHarness::~FEngineTestHarness() { Shutdown(); }

void FEngineTestHarness::Tick(int32 Frames)
{
	for (int32 I = 0; I < Frames && IsRunning() && !Loop.ShouldExit(); ++I) Loop.Tick();
}

bool FEngineTestHarness::TickUntil(const std::function<bool()>& Done, int32 MaxFrames)
{
	// With MaxFrames 3, Done is checked before each of the three frames and once more after the
	// last.
	for (int32 I = 0; I < MaxFrames; ++I)
	{
		if (Done()) return true;
		if (!IsRunning() || Loop.ShouldExit()) return Done();
		Loop.Tick();
	}
	return Done();
}

bool FEngineTestHarness::OpenMap(const FString& URL, FString* OutError)
{
	UGameEngine* Engine = GetEngine();
	UGameInstance* GameInstance = GetGameInstance();
	// On this early return OutError is left untouched.
	if (!Engine || !GameInstance || !GameInstance->GetWorldContext()) return false;
	FString Error;
	const bool bOk = Engine->LoadMap(*GameInstance->GetWorldContext(), URL, Error);
	if (OutError) *OutError = Error;
	return bOk;
}

bool FEngineTestHarness::IsExitRequested() const { return IsEngineExitRequested(); }

void FEngineTestHarness::InjectKeyEvent(const FKey& Key, bool bPressed) { FInputKeyState::Get().QueueKeyEvent(Key, bPressed); }

void FEngineTestHarness::ScheduleKeyTap(const FKey& Key, double GameTime) { FInputKeyState::Get().ScheduleTap(Key, GameTime); }

int32 FEngineTestHarness::Shutdown()
{
	if (bShutDown) return ExitCode;
	bShutDown = true;
	ExitCode = Loop.Exit();
	return ExitCode;
}

UGameInstance* FEngineTestHarness::GetGameInstance() const
{
	UGameEngine* Engine = GetEngine();
	return Engine ? Engine->GetGameInstance() : nullptr;
}
