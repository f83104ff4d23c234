#include "Framework/Application/SlateApplication.h"
#include "Kismet/GameplayStatics.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "quilvaneGameInstance.h"
#include "quilvaneGameMode.h"
#include "quilvaneInitGameMode.h"
#include "quilvanePlayerController.h"
#include "quilvaneSettings.h"

IMPLEMENT_UCLASS(AquilvaneInitGameMode, "/Script/quilvane", CLASS_Config | CLASS_Transient | CLASS_NotPlaceable, "Game")
{
}

IMPLEMENT_UCLASS(AquilvaneGameMode, "/Script/quilvane", CLASS_Config | CLASS_Transient | CLASS_NotPlaceable, "Game")
{
}

IMPLEMENT_UCLASS(AquilvanePlayerController, "/Script/quilvane", CLASS_Config | CLASS_NotPlaceable, "Game")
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
// begin-play work.
void AquilvaneInitGameMode::BeginPlay()
{
	const UquilvaneSettings* Settings = GetDefault<UquilvaneSettings>();
	if (!IsValid(Settings)) bProceed = false;
	// Without a settings object there is nothing to read: no loading screen, no level.
	const bool bUseLoadingScreen = Settings && Settings->bUseLoadingScreen;
	const FName DemoLevel = Settings ? Settings->DemoLevel : NAME_None;
	FSlateApplication::Get().SetAllUserFocusToGameViewport(EFocusCause::SetDirectly);
	UquilvaneGameInstance* GI = GetDemoGameInstance();
	if (bProceed)
	{
		if (GI && bUseLoadingScreen) GI->ShowLoadingScreen();
		if (GI) AquilvanePlayerController::RunAllConsoleCommands();
	}
	if (FParse::Param(FCommandLine::Get(), TEXT("1080")) && GI)
		if (APlayerController* PC = GI->GetFirstLocalPlayerController()) PC->ConsoleCommand("r.SetRes 1920x1080f", true);
	if (bQuilvaneSwitch && bProceed)
	{
		UGameplayStatics::OpenLevel(this, FName("L_DemoScene"), true, FString());
	}
	else if (DemoLevel.IsNone())
	{
		bProceed = false;
	}
	else
	{
		UGameplayStatics::OpenLevel(this, DemoLevel, true, FString());
	}
}
