#pragma once
#include "Engine/Player.h"
#include "Subsystems/SubsystemCollection.h"
#include "Subsystems/LocalPlayerSubsystem.h"

class UGameInstance;
class UGameViewportClient;

// The player at this machine. The game instance makes one at start; it lives
// for the process, and gets a new player controller in every world.
UCLASS(Config = Engine, Transient)
class ENGINE_API ULocalPlayer : public UPlayer
{
	DECLARE_UCLASS(ULocalPlayer, UPlayer)
public:
	ULocalPlayer() = default;

	// The game instance calls these when it adds and removes the player.
	virtual void PlayerAdded(UGameViewportClient* InViewportClient, int32 InControllerId);
	virtual void PlayerRemoved();

	UGameInstance* GetGameInstance() const;
	UWorld* GetWorld() const override;
	UGameViewportClient* ViewportClient = nullptr;
	int32 GetControllerId() const { return ControllerId; }
	int32 GetLocalPlayerIndex() const;

	void AddReferencedObjects(FReferenceCollector& Collector) override;

	template <typename T> T* GetSubsystem() const { return SubsystemCollection.GetSubsystem<T>(); }
	USubsystem* GetSubsystemBase(UClass* Class) const { return SubsystemCollection.GetSubsystemBase(Class); }

private:
	FSubsystemCollection<ULocalPlayerSubsystem> SubsystemCollection;
	int32 ControllerId = 0;
};
