#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// The map and class settings of [/Script/EngineSettings.GameMapsSettings] in the
// engine configuration, as the engine reads them at start.
UCLASS(Config = Engine, DefaultConfig)
class ENGINE_API UGameMapsSettings : public UObject
{
	DECLARE_UCLASS(UGameMapsSettings, UObject)
public:
	FSoftObjectPath GameInstanceClass;
	FSoftObjectPath GlobalDefaultGameMode;
	FString GameDefaultMap;
};

// [/Script/Engine.InputSettings] of the input configuration.
UCLASS(Config = Input, DefaultConfig)
class ENGINE_API UInputSettings : public UObject
{
	DECLARE_UCLASS(UInputSettings, UObject)
public:
	FSoftObjectPath DefaultInputComponentClass;
};
