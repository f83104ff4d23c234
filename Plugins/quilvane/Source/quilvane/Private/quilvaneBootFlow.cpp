#include "Framework/Application/SlateApplication.h"
#include "Kismet/GameplayStatics.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "quilvaneGameInstance.h"
#include "quilvaneGameMode.h"
#include "quilvaneInitGameMode.h"
#include "quilvanePlayerController.h"
#include "quilvaneSettings.h"

// No flags or configuration of their own: config "Game", transient and not
// placeable all come from the engine's base classes.
IMPLEMENT_UCLASS(AquilvaneInitGameMode, "/Script/quilvane", CLASS_None, nullptr)
{
}

IMPLEMENT_UCLASS(AquilvaneGameMode, "/Script/quilvane", CLASS_None, nullptr)
{
}

IMPLEMENT_UCLASS(AquilvanePlayerController, "/Script/quilvane", CLASS_None, nullptr)
{
}

void AquilvanePlayerController::RunAllConsoleCommands()
{
	UquilvaneGameInstance* GI = GetDemoGameInstance();
	const UquilvaneSettings* Settings = GetDefault<UquilvaneSettings>();
	if (!GI || !GI->GetFirstLocalPlayerController() || Settings->ConsoleCommandList.IsEmpty()) return;
	const TArray<FString> Commands = Settings->ConsoleCommandList;
	for (const FString& Command : Commands)
	{
		APlayerController* PC = GI->GetFirstLocalPlayerController();
		if (!PC) return;
		PC->ConsoleCommand(Command, true);
	}
}

void AquilvanePlayerController::BeginPlay()
{
	Super::BeginPlay();
	if (GetDefault<UquilvaneSettings>()->bAlwaysRunConsoleCommands) RunAllConsoleCommands();
}

void AquilvaneInitGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
	if (FParse::Param(FCommandLine::Get(), TEXT("quilvane"))) bQuilvaneSwitch = true;
	Super::InitGame(MapName, Options, ErrorMessage);
}

// The base begin-play is not called: this actor gets none of the engine's own
// begin-play work (tick, components, the content event, begun-play state).
void AquilvaneInitGameMode::BeginPlay()
{
	const UquilvaneSettings* Settings = GetDefault<UquilvaneSettings>();
	if (!IsValid(Settings)) bProceed = false;
	FSlateApplication::Get().SetAllUserFocusToGameViewport(EFocusCause::SetDirectly);
	UquilvaneGameInstance* GI = GetDemoGameInstance();
	if (bProceed)
	{
		// Without a settings object at all there is no loading screen to ask for.
		if (GI && Settings && Settings->bUseLoadingScreen) GI->ShowLoadingScreen();
		if (GI) AquilvanePlayerController::RunAllConsoleCommands();
	}
	if (FParse::Param(FCommandLine::Get(), TEXT("1080")) && GI)
		if (APlayerController* PC = GI->GetFirstLocalPlayerController()) PC->ConsoleCommand(TEXT("r.SetRes 1920x1080f"), true);
	if (bQuilvaneSwitch && bProceed)
	{
		UGameplayStatics::OpenLevel(this, FName(TEXT("L_DemoScene")), true, FString());
		return;
	}
	const FName DemoLevel = Settings ? Settings->DemoLevel : NAME_None;
	if (DemoLevel.IsNone())
	{
		bProceed = false;
		return;
	}
	UGameplayStatics::OpenLevel(this, DemoLevel, true, FString());
}
