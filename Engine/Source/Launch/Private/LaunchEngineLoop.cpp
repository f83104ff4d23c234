/*
 * Takes the engine from command line to exit code. PreInit sets up paths, log, configuration,
 * early modules and the time step; Init creates the engine object and may open the default map;
 * Tick runs one frame; Exit tears everything down in a fixed order. The calls must come in that
 * order, and two flags, bPreInitialised and bInitialised, guard it. Much of the state is
 * process-wide, such as GEngine, GFrameCounter and the FApp clock, so Exit resets part of it for a
 * later loop. GuardedMain strings the steps together for the program.
 */
#include "LaunchEngineLoop.h"
#include "Engine/AssetLoader.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineTrace.h"
#include "GameRenderer.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/IConsoleManager.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/App.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "UObject/UObjectGlobals.h"
#include <map>
#include <thread>

DEFINE_LOG_CATEGORY_STATIC(LogLaunch, Log, All);

namespace
{
TAutoConsoleVariable<float> CVarMaxFPS(TEXT("t.MaxFPS"), 0.0f,
	TEXT("Frame-rate cap of the real-time frame loop; 0 is unlimited. Fixed step (-fps=N) never waits."));

// Exit code when a safety limit, not a quit, ended the run.
constexpr int32 LimitExitCode = 2;

double SecondsBetween(std::chrono::steady_clock::time_point A, std::chrono::steady_clock::time_point B)
{
	return std::chrono::duration<double>(B - A).count();
}
}

FString FEngineLoop::ResolveProjectFile(int32 ArgC, const char* const* ArgV, int32& OutFirstSwitch)
{
	// Argument 0 is the program itself, so switches start at 1. With "game My.uproject -fps=30"
	// the descriptor takes slot 1 and OutFirstSwitch becomes 2, leaving one switch.
	OutFirstSwitch = 1;
	if (ArgC > 1 && ArgV[1] && FString(ArgV[1]).EndsWith(".uproject"))
	{
		OutFirstSwitch = 2;
		return FPaths::ConvertRelativePathToFull(ArgV[1]);
	}
	return FPaths::Combine(BF_SOURCE_ROOT, FString(FApp::GetProjectName()) + ".uproject");
}

int32 FEngineLoop::PreInit(int32 ArgC, const char* const* ArgV)
{
	int32 FirstSwitch = 1;
	const FString ProjectFile = ResolveProjectFile(ArgC, ArgV, FirstSwitch);
	FCommandLine::BuildFromArgV(ArgC - FirstSwitch, ArgV + FirstSwitch);
	return PreInit(ProjectFile, FCommandLine::Get());
}

int32 FEngineLoop::PreInit(const FString& ProjectFile, const FString& CommandLine)
{
	checkf(!bPreInitialised, "PreInit twice");
	// An exit request left by an earlier loop would otherwise end this one before its first frame.
	ResetEngineExitRequest();
	GFrameCounter = 0;
	FCommandLine::Set(*CommandLine);
	FPaths::SetProjectFilePath(ProjectFile);
	FPaths::SetEngineDir(FString(BF_SOURCE_ROOT) + "/Engine");
	FLog::OpenDefaultFile();
	UE_LOG(LogInit, Display, "%s: project %s, command line \"%s\"", FApp::GetProjectName(), *FPaths::GetProjectFilePath(), FCommandLine::Get());
	// This failure returns before bPreInitialised is set, so a later Exit would skip its teardown;
	// the log is therefore closed here.
	if (!FPaths::FileExists(FPaths::GetProjectFilePath()))
	{
		UE_LOG(LogInit, Error, "No project descriptor at %s", *FPaths::GetProjectFilePath());
		FLog::CloseFile();
		return 1;
	}

	const TCHAR* Cmd = FCommandLine::Get();
	FString TracePath;
	// A trace that cannot be opened is not fatal: the run goes on with a warning.
	if (FParse::Value(Cmd, "trace=", TracePath) && !TracePath.IsEmpty() && !FEngineTrace::Open(TracePath))
		UE_LOG(LogLaunch, Warning, "Running without the trace: %s cannot be written", *TracePath);

	IPluginManager::Get().RefreshPluginsList();
	FModuleManager& Modules = FModuleManager::Get();
	Modules.LoadModulesForPhase(ELoadingPhase::EarliestPossible);
	FConfigCacheIni::InitializeConfigSystem();
	ApplyConsoleVariablesFromEngineIni();
	ValidateConfigClassSections();
	// Mounts content, scans the asset registry and sets the loader hooks.
	FAssetLoader::Startup();
	Modules.LoadModulesForPhase(ELoadingPhase::PostConfigInit);

	FString FpsText;
	// A missing, unreadable or non-positive rate leaves the loop in real time. "-fps=50" gives a
	// fixed step of 0.02 s.
	bFixedStep = false;
	if (FParse::Value(Cmd, "fps=", FpsText))
	{
		double Fps = 0.0;
		if (LexString::TryParseDouble(FpsText, Fps) && Fps > 0.0)
		{
			bFixedStep = true;
			FixedDeltaTime = 1.0 / Fps;
		}
		else UE_LOG(LogLaunch, Warning, "-fps=%s is not a positive frame rate; running in real time", *FpsText);
	}
	FApp::SetUseFixedTimeStep(bFixedStep);
	FApp::SetBenchmarking(bFixedStep);
	if (bFixedStep) FApp::SetFixedDeltaTime(FixedDeltaTime);
	FApp::SetCurrentTime(0.0);
	FApp::UpdateLastTime();
	int32 Frames = 0;
	// Zero stands for no limit, so absent, zero and negative values all switch the limit off.
	MaxFrames = FParse::Value(Cmd, "maxframes=", Frames) && Frames > 0 ? Frames : 0;
	double Seconds = 0.0;
	MaxSeconds = FParse::Value(Cmd, "maxseconds=", Seconds) && Seconds > 0.0 ? Seconds : 0.0;

	Modules.LoadModulesForPhase(ELoadingPhase::PreDefault);
	Modules.LoadModulesForPhase(ELoadingPhase::Default);
	Modules.LoadModulesForPhase(ELoadingPhase::PostDefault);
	// Set last, because Init and the teardown in Exit rely on the whole sequence above having run.
	bPreInitialised = true;
	return 0;
}

int32 FEngineLoop::Init(bool bCreateViewport, bool bOpenDefaultMap)
{
	checkf(bPreInitialised && !bInitialised, "Init without PreInit, or twice");
	// GEngine is shared by the process, so a second loop cannot initialise until the first has
	// cleared it in Exit.
	checkf(!GEngine, "another engine is running");
	UGameEngine* Engine = NewObject<UGameEngine>(GetTransientPackage(), UGameEngine::StaticClass(), FName("GameEngine"));
	// Rooting keeps the garbage collector from reclaiming the engine; Exit undoes it.
	Engine->AddToRoot();
	GEngine = Engine;
	Engine->InitWithOptions(bCreateViewport);
	// The renderer draws the game viewport; without one there is nothing to draw.
	if (bCreateViewport) FGameRenderer::Get().Startup();
	FModuleManager::Get().LoadModulesForPhase(ELoadingPhase::PostEngineInit);
	LogRegistrations();
	FrameCount = 0;
	GameTime = 0.0;
	bLimitReached = false;
	// The clocks start before the default map opens, so in real time that work counts towards the
	// first frame's delta and towards -maxseconds.
	StartTime = LastFrameTime = std::chrono::steady_clock::now();
	FEngineTrace::SetFrame(0, 0.0);
	// Set before Engine->Start, so IsRunning is already true while the default map opens.
	bInitialised = true;
	if (bOpenDefaultMap) Engine->Start();
	return 0;
}

void FEngineLoop::Tick()
{
	check(bInitialised);
	double DeltaSeconds;
	if (bFixedStep)
	{
		DeltaSeconds = FixedDeltaTime;
		++FrameCount;
		// Multiplied, not summed, so that frame N is exactly N steps in.
		GameTime = (double)FrameCount * FixedDeltaTime;
	}
	else
	{
		const float MaxFPS = CVarMaxFPS.GetValueOnGameThread();
		// The wait is measured from the previous frame's time stamp, so work already done counts.
		// At a cap of 50 a frame starts no sooner than 20 ms after the last; if 15 ms are used up,
		// about 5 ms are slept.
		if (MaxFPS > 0.0f)
			std::this_thread::sleep_until(LastFrameTime + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
				std::chrono::duration<double>(1.0 / MaxFPS)));
		const auto Now = std::chrono::steady_clock::now();
		DeltaSeconds = SecondsBetween(LastFrameTime, Now);
		LastFrameTime = Now;
		++FrameCount;
		GameTime += DeltaSeconds;
	}
	// Counter, delta and game time are all published before OnBeginFrame, so its handlers see the
	// values of the frame that is starting.
	++GFrameCounter;
	FApp::UpdateLastTime();
	FApp::SetDeltaTime(DeltaSeconds);
	FApp::SetCurrentTime(GameTime);
	FEngineTrace::SetFrame(GFrameCounter, GameTime);

	FCoreDelegates::OnBeginFrame().Broadcast();
	if (GEngine) GEngine->Tick((float)DeltaSeconds, false);
	// Render commands run here, on the game thread, after the frame's game work.
	if (GEngine) FGameRenderer::Get().RenderFrame(GEngine);
	FCoreDelegates::OnEndFrame().Broadcast();

	// Limits are tested after the frame's work, so -maxframes=3 completes three frames and stops.
	// -maxseconds is measured on the real clock, even in fixed step. The flag keeps the warning
	// from repeating if ticking continues.
	if (!IsEngineExitRequested() && !bLimitReached)
	{
		if (MaxFrames > 0 && (int64)FrameCount >= MaxFrames)
		{
			bLimitReached = true;
			UE_LOG(LogLaunch, Warning, "Stopping at the frame limit (%lld frames)", (long long)MaxFrames);
		}
		else if (MaxSeconds > 0.0 && SecondsBetween(StartTime, std::chrono::steady_clock::now()) >= MaxSeconds)
		{
			bLimitReached = true;
			UE_LOG(LogLaunch, Warning, "Stopping at the time limit (%.1f s)", MaxSeconds);
		}
	}
}

bool FEngineLoop::ShouldExit() const { return IsEngineExitRequested() || bLimitReached; }

int32 FEngineLoop::Exit()
{
	// A requested exit wins over a limit, so LimitExitCode is returned only when the limit alone
	// ended the run.
	const int32 ExitCode = IsEngineExitRequested() || !bLimitReached ? 0 : LimitExitCode;
	if (bPreInitialised)
	{
		// Order matters here: listeners are told while the engine still exists, the renderer shuts
		// down before the engine it draws, and garbage is collected only after the engine has lost
		// its root and the modules are shut down. The log closes last so that the steps before it
		// can still write.
		FCoreDelegates::OnPreExit().Broadcast();
		FGameRenderer::Get().Shutdown();
		if (GEngine)
		{
			GEngine->PreExit();
			GEngine->RemoveFromRoot();
			GEngine->MarkAsGarbage();
			GEngine = nullptr;
		}
		FModuleManager::Get().ShutdownAllModules();
		CollectGarbage();
		FSlateApplication::Get().Reset();
		UE_LOG(LogInit, Display, "Exit: code %d after %llu frames", ExitCode, (unsigned long long)FrameCount);
		FEngineTrace::Close();
		FLog::Flush();
		FLog::CloseFile();
	}
	FApp::SetUseFixedTimeStep(false);
	FApp::SetBenchmarking(false);
	GFrameCounter = 0;
	// Clearing both flags lets a later PreInit pass its check and makes a second Exit skip the
	// teardown.
	bPreInitialised = bInitialised = false;
	return ExitCode;
}

UGameEngine* FEngineLoop::GetEngine() const { return Cast<UGameEngine>(GEngine); }

UWorld* FEngineLoop::GetGameWorld() const
{
	UGameEngine* Engine = GetEngine();
	return Engine && Engine->GetGameInstance() ? Engine->GetGameInstance()->GetWorld() : nullptr;
}

void FEngineLoop::LogRegistrations() const
{
	for (const FName& Name : FModuleManager::Get().GetLoadedModules()) UE_LOG(LogInit, Display, "Module loaded: %s", *Name.ToString());
	// The ordered map and the sorted names make the listing independent of registration order.
	std::map<FString, TArray<FString>> ByPackage;
	for (UClass* Class : FTypeRegistry::Get().GetAllClasses()) ByPackage[Class->GetPackageName().ToString()].Add(Class->GetName());
	for (auto& [Package, Names] : ByPackage)
	{
		Names.Sort();
		UE_LOG(LogInit, Display, "%s: %d classes: %s", *Package, Names.Num(), *FString::Join(Names, ", "));
	}
}

int32 GuardedMain(int32 ArgC, const char* const* ArgV)
{
	FEngineLoop Loop;
	if (const int32 Error = Loop.PreInit(ArgC, ArgV)) return Error;
	Loop.Init(true, true);
	// Without a world the loop body never runs, but Exit still shuts down what Init built.
	if (!Loop.GetGameWorld()) RequestEngineExit("no map to open");
	while (!Loop.ShouldExit()) Loop.Tick();
	return Loop.Exit();
}
