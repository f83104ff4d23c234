#include "GameMapsSettings.h"

IMPLEMENT_UCLASS(UGameMapsSettings, "/Script/EngineSettings", CLASS_Config | CLASS_DefaultConfig, "Engine")
{
	BF_PROPERTY(GameInstanceClass, CPF_Edit | CPF_Config);
	BF_PROPERTY(GlobalDefaultGameMode, CPF_Edit | CPF_Config);
	BF_PROPERTY(GameDefaultMap, CPF_Edit | CPF_Config);
}

IMPLEMENT_UCLASS(UInputSettings, "/Script/Engine", CLASS_Config | CLASS_DefaultConfig, "Input")
{
	BF_PROPERTY(DefaultInputComponentClass, CPF_Edit | CPF_Config);
}
