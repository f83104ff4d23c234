#pragma once
#include "Engine/Engine.h"

class UGameInstance;

// The engine of a standalone game: one game world context, owned by the game
// instance of the configured class.
UCLASS(Config = Engine, Transient)
class ENGINE_API UGameEngine : public UEngine
{
	DECLARE_UCLASS(UGameEngine, UEngine)
public:
	UGameEngine() = default;

	// Engine subsystems, the game instance (made once and initialised), its
	// local player and, when wanted, the game viewport client.
	void InitWithOptions(bool bCreateGameViewport);
	void Init() override { InitWithOptions(true); }
	// Opens the default map through the game instance.
	void Start() override;
	void PreExit() override;

	TObjectPtr<UGameInstance> GameInstance;
	UGameInstance* GetGameInstance() const { return GameInstance.Get(); }
	// The class named by GameInstanceClass in [/Script/EngineSettings.GameMapsSettings].
	static UClass* GetConfiguredGameInstanceClass();
};
