/*
 * Looks after one world: it keeps an exit actor there while the game instance asks for one and
 * steps the easing pool on every tick. SpawnExitActor can be called repeatedly, since it compares
 * the wanted state with the present one. The tear-down handler lets go of actors before their
 * world disappears.
 */
#include "quilvaneWorldSubsystem.h"
#include "EasingPool.h"
#include "Engine/World.h"
#include "Engine/WorldDelegates.h"
#include "demoEscActor.h"
#include "quilvaneGameInstance.h"

IMPLEMENT_UCLASS(UquilvaneWorldSubsystem, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_PROPERTY(DemoEscActor, CPF_None);
	BF_PROPERTY(DebugActor, CPF_None);
}

void UquilvaneWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	TearDownHandle = FWorldDelegates::OnWorldBeginTearDown.AddUObject(this, &UquilvaneWorldSubsystem::HandleWorldTearDown);
	// The world is still initialising here, so this spawns nothing; begin-play does.
	SpawnExitActor();
}

void UquilvaneWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld) { SpawnExitActor(); }

void UquilvaneWorldSubsystem::Deinitialize()
{
	if (TearDownHandle.IsValid())
	{
		// The delegate is global, so the binding is removed before this subsystem goes away.
		FWorldDelegates::OnWorldBeginTearDown.Remove(TearDownHandle);
		TearDownHandle.Reset();
	}
	Super::Deinitialize();
}

void UquilvaneWorldSubsystem::Tick(float DeltaTime) { TickEasingPool(DeltaTime); }

TStatId UquilvaneWorldSubsystem::GetStatId() const { RETURN_QUICK_DECLARE_CYCLE_STAT(UquilvaneWorldSubsystem, STATGROUP_Tickables); }

void UquilvaneWorldSubsystem::SpawnExitActor()
{
	UquilvaneGameInstance* GameInstance = GetDemoGameInstance();
	if (!GameInstance || GameInstance->IsGarbage()) return;
	if (!GameInstance->bExitActor)
	{
		// Switching bExitActor off takes effect here, at the next call, by removing the actor
		// already spawned.
		if (DemoEscActor) DemoEscActor->Destroy();
		return;
	}
	// A live actor is kept, so repeated calls do not produce a second one.
	if (DemoEscActor && !DemoEscActor->IsGarbage()) return;

	UWorld* World = GetWorld();
	if (World && World->bIsWorldInitialized)
	{
		FActorSpawnParameters Parameters;
		Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
		Parameters.bNoFail = true;
		// Transient keeps the actor from being saved with the level.
		Parameters.ObjectFlags = RF_Transient;
		DemoEscActor = World->SpawnActor<AdemoEscActor>(FVector(0.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0), Parameters);
	}
	else
	{
		DemoEscActor = nullptr;
	}
}

void UquilvaneWorldSubsystem::HandleWorldTearDown(UWorld* World)
{
	// The event is raised for every world, so those of other subsystems are ignored.
	if (!World || World != GetWorld()) return;
	if (DemoEscActor && DemoEscActor->GetWorld() == World) DemoEscActor = nullptr;
	if (DebugActor && DebugActor->GetWorld() == World) DebugActor = nullptr;
}
