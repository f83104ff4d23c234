/*
 * Holds the plugin's project settings, kept in the Game config, and names the place where the
 * settings editor lists them: Project, then Plugins, then Quilvane.
 */
#include "quilvaneSettings.h"

IMPLEMENT_UCLASS(UquilvaneSettings, "/Script/quilvane", CLASS_Config | CLASS_DefaultConfig, "Game")
{
	BF_PROPERTY(DemoLevel, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Config);
	// Without the Blueprint flags this one can be edited and saved, but graphs cannot read it.
	BF_PROPERTY(bUseLoadingScreen, CPF_Edit | CPF_Config);
	BF_PROPERTY(bAlwaysRunConsoleCommands, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Config);
	BF_PROPERTY(ConsoleCommandList, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Config);
}

// These commands are the built-in defaults; a list in the config takes their place.
UquilvaneSettings::UquilvaneSettings()
	: ConsoleCommandList{"t.MaxFPS 60", "r.FidelityFX.FSR3.QualityMode 2", "r.FidelityFX.FSR3.Sharpness 1"}
{
}

// Each name is made once, on the first query.
FName UquilvaneSettings::GetContainerName() const
{
	static const FName Name("Project");
	return Name;
}

FName UquilvaneSettings::GetCategoryName() const
{
	static const FName Name("Plugins");
	return Name;
}

FName UquilvaneSettings::GetSectionName() const
{
	static const FName Name("Quilvane");
	return Name;
}
