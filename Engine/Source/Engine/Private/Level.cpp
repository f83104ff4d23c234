#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/WorldSettings.h"

IMPLEMENT_UCLASS(ULevel, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(Actors, CPF_InstancedReference | CPF_ExportObject);
	BF_PROPERTY(OwningWorld, CPF_Transient);
	BF_PROPERTY(WorldSettings, CPF_InstancedReference | CPF_ExportObject);
}

UWorld* ULevel::GetWorld() const
{
	return OwningWorld ? OwningWorld.Get() : GetTypedOuter<UWorld>();
}

void ULevel::AddLoadedActor(AActor* Actor)
{
	if (!Actor || Actors.Contains(Actor)) return;
	Actors.Add(Actor);
	if (AWorldSettings* Settings = Cast<AWorldSettings>(Actor); Settings && !WorldSettings) WorldSettings = Settings;
}

bool ULevel::IsPersistentLevel() const
{
	const UWorld* World = GetWorld();
	return World && World->PersistentLevel == this;
}
