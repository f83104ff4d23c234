#include "Kismet/KismetSystemLibrary.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "Misc/App.h"
#include "Misc/OutputDevice.h"

template <> UEnum* StaticEnum<EQuitPreference::Type>()
{
	static UEnum* En = ::ReflectionDetail::RegisterEnum("/Script/Engine", "EQuitPreference", {"Quit", "Background"});
	return En;
}
static const bool BF_EnumRegistered_EQuitPreference = (StaticEnum<EQuitPreference::Type>(), true);

IMPLEMENT_UCLASS(UKismetSystemLibrary, "/Script/Engine", CLASS_None, nullptr)
{
	constexpr EFunctionFlags Callable = FUNC_BlueprintCallable | FUNC_Public | FUNC_Final;
	BF_FUNCTION(QuitGame, Callable, "WorldContextObject", "SpecificPlayer", "QuitPreference", "bIgnorePlatformRestrictions");
	BF_FUNCTION(ExecuteConsoleCommand, Callable, "WorldContextObject", "Command", "SpecificPlayer");
	BF_FUNCTION(GetGameName, Callable | FUNC_BlueprintPure);
}

void UKismetSystemLibrary::QuitGame(const UObject* WorldContextObject, APlayerController* SpecificPlayer, EQuitPreference::Type QuitPreference,
                                    bool bIgnorePlatformRestrictions)
{
	APlayerController* Target = SpecificPlayer ? SpecificPlayer : UGameplayStatics::GetPlayerController(WorldContextObject, 0);
	if (!Target) return;
	if (QuitPreference == EQuitPreference::Background) Target->ConsoleCommand("quit background");
	else Target->ConsoleCommand(bIgnorePlatformRestrictions ? "quit force" : "quit");
}

void UKismetSystemLibrary::ExecuteConsoleCommand(const UObject* WorldContextObject, const FString& Command, APlayerController* SpecificPlayer)
{
	UWorld* World = GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::LogAndReturnNull) : nullptr;
	APlayerController* Target = SpecificPlayer || !World ? SpecificPlayer : World->GetFirstPlayerController();
	if (Target) Target->ConsoleCommand(Command, true);
	else if (GEngine)
	{
		FLogOutputDevice Log;
		GEngine->Exec(World, *Command, Log);
	}
}

FString UKismetSystemLibrary::GetGameName() { return FApp::GetProjectName(); }
