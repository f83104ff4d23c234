/*
 * Declares a settings object whose defaults come from its constructor and member initialisers, and
 * whose three name overrides decide where the settings pages list it.
 */
#pragma once
#include "CoreMinimal.h"
#include "Engine/DeveloperSettingsBackedByCVars.h"

// The framework's boot options, in the project's game configuration.
UCLASS(Config = Game, DefaultConfig)
class QUILVANE_API UquilvaneSettings : public UDeveloperSettingsBackedByCVars
{
	DECLARE_UCLASS(UquilvaneSettings, UDeveloperSettingsBackedByCVars)
public:
	UquilvaneSettings();

	FName DemoLevel;
	bool bUseLoadingScreen = true;
	bool bAlwaysRunConsoleCommands = true;
	TArray<FString> ConsoleCommandList;

	FName GetContainerName() const override;
	FName GetCategoryName() const override;
	FName GetSectionName() const override;
};
