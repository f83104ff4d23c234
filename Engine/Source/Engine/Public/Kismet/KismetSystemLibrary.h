#pragma once
#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"

class APlayerController;

namespace EQuitPreference
{
	enum Type : uint8
	{
		Quit,
		Background
	};
}
template <> UEnum* StaticEnum<EQuitPreference::Type>();

// Script-facing helpers for the program: console commands and quitting.
UCLASS()
class ENGINE_API UKismetSystemLibrary : public UBlueprintFunctionLibrary
{
	DECLARE_UCLASS(UKismetSystemLibrary, UBlueprintFunctionLibrary)
public:
	UKismetSystemLibrary() = default;

	// Quits through the player controller's "quit" command (SpecificPlayer,
	// else player 0); nothing happens without a controller.
	static void QuitGame(const UObject* WorldContextObject, APlayerController* SpecificPlayer, EQuitPreference::Type QuitPreference,
	                     bool bIgnorePlatformRestrictions);
	// Runs a console command through SpecificPlayer (else player 0), or the
	// engine when there is no controller.
	static void ExecuteConsoleCommand(const UObject* WorldContextObject, const FString& Command, APlayerController* SpecificPlayer = nullptr);
	static FString GetGameName();
};
