#include "Engine/LocalPlayer.h"
#include "Engine/GameInstance.h"

IMPLEMENT_UCLASS(ULocalPlayer, "/Script/Engine", CLASS_Config | CLASS_Transient, "Engine") {}

void ULocalPlayer::PlayerAdded(UGameViewportClient* InViewportClient, int32 InControllerId)
{
	ViewportClient = InViewportClient;
	ControllerId = InControllerId;
	SubsystemCollection.Initialize(this);
}

void ULocalPlayer::PlayerRemoved()
{
	SubsystemCollection.Deinitialize();
	PlayerController = nullptr;
	ViewportClient = nullptr;
}

UGameInstance* ULocalPlayer::GetGameInstance() const { return GetTypedOuter<UGameInstance>(); }

UWorld* ULocalPlayer::GetWorld() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}

int32 ULocalPlayer::GetLocalPlayerIndex() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetLocalPlayers().Find(const_cast<ULocalPlayer*>(this)) : INDEX_NONE;
}

void ULocalPlayer::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	SubsystemCollection.AddReferencedObjects(Collector);
}
