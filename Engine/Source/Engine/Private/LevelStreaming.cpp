#include "Engine/LevelStreaming.h"
#include "EngineGlobals.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "EngineTrace.h"

IMPLEMENT_UCLASS(ULevelStreaming, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(WorldAsset, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bInitiallyLoaded, CPF_Edit);
	BF_PROPERTY(bInitiallyVisible, CPF_Edit);
	BF_PROPERTY(LoadedLevel, CPF_Transient);
}

void ULevelStreaming::SetShouldBeVisible(bool bInShouldBeVisible)
{
	bShouldBeVisible = bInShouldBeVisible;
	// A level asked to be visible must be loaded too.
	if (bInShouldBeVisible) bShouldBeLoaded = true;
}

void ULevelStreaming::SetShouldBeLoaded(bool bInShouldBeLoaded) { bShouldBeLoaded = bInShouldBeLoaded; }

bool ULevelStreaming::IsLevelVisible() const { return LoadedLevel && LoadedLevel->bIsVisible; }

FString ULevelStreaming::GetWorldAssetPackageName() const { return WorldAsset.ToSoftObjectPath().GetLongPackageName(); }

UWorld* ULevelStreaming::GetWorld() const { return GetTypedOuter<UWorld>(); }

void ULevelStreaming::UpdateStreamingState()
{
	UWorld* World = GetWorld();
	if (!World) return;
	if (bShouldBeLoaded && !LoadedLevel && !bLoadFailed)
	{
		const FString PackageName = GetWorldAssetPackageName();
		UWorld* LevelWorld = nullptr;
		if (!PackageName.IsEmpty())
		{
			int32 Slash;
			const FString Short = PackageName.FindLastChar('/', Slash) ? PackageName.RightChop(Slash + 1) : PackageName;
			LevelWorld = LoadObject<UWorld>(nullptr, *(PackageName + "." + Short));
		}
		if (LevelWorld && LevelWorld != World && LevelWorld->PersistentLevel)
		{
			LoadedLevel = LevelWorld->PersistentLevel;
			LoadedLevel->OwningWorld = World;
			LoadedLevel->bIsVisible = false;
		}
		else
		{
			bLoadFailed = true;
			UE_LOG(LogStreaming, Warning, "The streaming level '%s' of %s could not be loaded", *PackageName, *World->GetName());
		}
	}
	if (!LoadedLevel) return;
	if (!bShouldBeLoaded)
	{
		if (LoadedLevel->bIsVisible) ApplyVisibility(false);
		LoadedLevel = nullptr;
		return;
	}
	if (bShouldBeVisible != LoadedLevel->bIsVisible) ApplyVisibility(bShouldBeVisible);
}

void ULevelStreaming::ApplyVisibility(bool bVisible)
{
	UWorld* World = GetWorld();
	if (bVisible) World->AddVisibleLevel(LoadedLevel.Get());
	else World->RemoveVisibleLevel(LoadedLevel.Get());
	FEngineTrace::Event("StreamingLevelVisibility", {{"package", *GetWorldAssetPackageName()}, {"visible", bVisible}});
}
