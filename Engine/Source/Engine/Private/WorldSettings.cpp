/*
 * Registers the world settings class with its editable default game mode and time dilation.
 */
#include "GameFramework/WorldSettings.h"
#include "GameFramework/GameModeBase.h"

IMPLEMENT_UCLASS(AWorldSettings, "/Script/Engine", CLASS_Config | CLASS_NotPlaceable, "Game")
{
	BF_PROPERTY(DefaultGameMode, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(TimeDilation, CPF_Edit);
}
