/*
 * Drives input for the whole engine from the begin-frame delegate. Each frame it first advances
 * the shared key state and then lets every local player's enhanced-input subsystem process it, so
 * all players see the same key changes. Start-up can also schedule key taps from the command line.
 */
#include "InputEngineSubsystem.h"
#include "EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/WorldContext.h"
#include "InputKeyState.h"
#include "Misc/App.h"
#include "Misc/CommandLine.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"

DEFINE_LOG_CATEGORY_STATIC(LogInputEngine, Log, All);

IMPLEMENT_UCLASS(UInputEngineSubsystem, "/Script/EnhancedInput", CLASS_None, nullptr) {}

void UInputEngineSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	FInputKeyState& Keys = FInputKeyState::Get();
	// The key state is a process-wide singleton, so it is cleared first; a reset after the taps
	// are scheduled would drop them.
	Keys.Reset();
	FString Taps;
	if (FParse::Value(FCommandLine::Get(), "input=", Taps))
		UE_LOG(LogInputEngine, Log, "Injected input: %d taps scheduled from -input=%s", Keys.ScheduleFromText(Taps), *Taps);
	BeginFrameHandle = FCoreDelegates::OnBeginFrame().AddUObject(this, &UInputEngineSubsystem::BeginFrame);
}

void UInputEngineSubsystem::Deinitialize()
{
	FCoreDelegates::OnBeginFrame().Remove(BeginFrameHandle);
	BeginFrameHandle = FDelegateHandle();
	FInputKeyState::Get().Reset();
	Super::Deinitialize();
}

void UInputEngineSubsystem::BeginFrame()
{
	FInputKeyState::Get().BeginFrame(FApp::GetCurrentTime());
	if (!GEngine) return;
	// Several world contexts can name the same game instance; listing each once keeps its players
	// from processing input twice in a frame.
	TArray<UGameInstance*> GameInstances;
	for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
		if (UGameInstance* GameInstance = Context->OwningGameInstance; IsValid(GameInstance) && !GameInstances.Contains(GameInstance))
			GameInstances.Add(GameInstance);
	for (UGameInstance* GameInstance : GameInstances)
		for (ULocalPlayer* Player : TArray<TObjectPtr<ULocalPlayer>>(GameInstance->GetLocalPlayers()))
			if (UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr)
				Input->ProcessInput();
}
