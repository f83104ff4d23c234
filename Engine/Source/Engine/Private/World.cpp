/*
 * Carries a world from creation to disposal: it builds the level list, spawns and destroys actors,
 * dispatches play events and advances time. The stages build on each other: CreateWorld,
 * InitWorld, SetGameMode, InitializeActorsForPlay, BeginPlay and repeated Tick calls, then
 * BeginTearingDown, EndPlay, CleanupWorld and MarkWorldAsGarbage. Levels holds the levels in play,
 * the persistent one first, while StreamingLevels holds the requests that can add more. Loops that
 * call into actors walk a copy of the actor array, since those calls can spawn or destroy and so
 * change the original.
 */
#include "Engine/World.h"
#include "Components/ActorComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/LevelStreaming.h"
#include "Engine/Player.h"
#include "EngineTrace.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/WorldSettings.h"
#include "Misc/ConfigCacheIni.h"

IMPLEMENT_UCLASS(UWorld, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(PersistentLevel, CPF_InstancedReference | CPF_ExportObject);
	BF_PROPERTY(StreamingLevels, CPF_Edit | CPF_InstancedReference | CPF_ExportObject);
	// Transient: both pointers belong to a running session and are not saved with the world.
	BF_PROPERTY(OwningGameInstance, CPF_Transient);
	BF_PROPERTY(AuthorityGameMode, CPF_Transient);
}

UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName, UPackage* InWorldPackage,
                            bool bAddToRoot, bool bSkipInitWorld)
{
	static int32 UntitledCount = 0;
	UPackage* Package = InWorldPackage;
	if (!Package)
	{
		FString Name;
		// The counter is shared by all calls and skips names already taken: if /Temp/Untitled_0
		// exists, the next try is /Temp/Untitled_1.
		do Name = FString::Printf("/Temp/Untitled_%d", UntitledCount++);
		while (StaticFindObjectFast(UPackage::StaticClass(), nullptr, FName(Name)));
		Package = CreatePackage(*Name);
	}
	if (WorldName.IsNone())
	{
		const FString PackageName = Package->GetName();
		int32 Slash;
		// The world takes the last part of its package name: in "/Game/Maps/L_Demo" the last slash
		// is at index 10, so chopping 11 characters leaves "L_Demo".
		WorldName = FName(PackageName.FindLastChar('/', Slash) ? PackageName.RightChop(Slash + 1) : PackageName);
	}
	UWorld* World = NewObject<UWorld>(Package, UWorld::StaticClass(), WorldName, RF_Public | RF_Standalone);
	World->WorldType = InWorldType;
	World->PersistentLevel = NewObject<ULevel>(World, ULevel::StaticClass(), FName("PersistentLevel"));
	World->PersistentLevel->OwningWorld = World;
	AWorldSettings* Settings = NewObject<AWorldSettings>(World->PersistentLevel, AWorldSettings::StaticClass(), FName("WorldSettings"));
	World->PersistentLevel->WorldSettings = Settings;
	World->PersistentLevel->Actors.Add(Settings);
	if (bAddToRoot) World->AddToRoot();
	// The context points at the world before InitWorld, so subsystems and listeners that run
	// during initialisation already find it there.
	if (bInformEngineOfWorld && GEngine) GEngine->CreateNewWorldContext(InWorldType).SetCurrentWorld(World);
	if (!bSkipInitWorld) World->InitWorld();
	return World;
}

void UWorld::InitWorld()
{
	// Repeat calls do nothing until CleanupWorld clears the flag.
	if (bIsWorldInitialized) return;
	if (!PersistentLevel) PersistentLevel = NewObject<ULevel>(this, ULevel::StaticClass(), FName("PersistentLevel"));
	ULevel* Level = PersistentLevel.Get();
	Level->OwningWorld = this;
	Level->Actors.RemoveAll([](const TObjectPtr<AActor>& A) { return !IsValid(A.Get()); });
	// A level that already contains a settings actor keeps it; a new one is made only when the
	// search finds none.
	if (!Level->WorldSettings)
		for (AActor* Actor : Level->Actors)
			if (AWorldSettings* Settings = Cast<AWorldSettings>(Actor)) { Level->WorldSettings = Settings; break; }
	if (!Level->WorldSettings)
	{
		Level->WorldSettings = NewObject<AWorldSettings>(Level, AWorldSettings::StaticClass(), FName("WorldSettings"));
		Level->Actors.Insert(Level->WorldSettings.Get(), 0);
	}
	// Play starts with the persistent level alone; streamed levels join later through
	// AddVisibleLevel.
	Levels.Reset();
	Levels.Add(Level);
	Level->bIsVisible = true;
	StreamingLevels.RemoveAll([](const TObjectPtr<ULevelStreaming>& S) { return S == nullptr; });
	for (ULevelStreaming* Streaming : StreamingLevels)
	{
		// The run-time requests restart from the saved initial values, discarding what an earlier
		// session left in them.
		Streaming->bShouldBeLoaded = Streaming->bInitiallyLoaded;
		Streaming->bShouldBeVisible = Streaming->bInitiallyVisible;
	}
	TimeSeconds = RealTimeSeconds = 0.0;
	DeltaTimeSeconds = 0.0f;

	SubsystemCollection.Initialize(this);
	// A second pass, so that in PostInitialize each subsystem can find all the others. The cast
	// relies on the collection holding only world subsystems.
	for (USubsystem* Subsystem : TArray<USubsystem*>(SubsystemCollection.GetAll())) static_cast<UWorldSubsystem*>(Subsystem)->PostInitialize();
	// Set after the subsystems are ready; until then Tick returns at once.
	bIsWorldInitialized = true;
	FWorldDelegates::OnPostWorldInitialization.Broadcast(this);
}

// Picks the class from the world settings, then the configured global default, then AGameModeBase,
// and spawns it. An existing game mode is kept and counts as success; false means the spawn
// failed, for example because the chosen class is abstract.
bool UWorld::SetGameMode(const FString& Options)
{
	if (AuthorityGameMode) return true;
	UClass* GameModeClass = nullptr;
	if (AWorldSettings* Settings = GetWorldSettings()) GameModeClass = Settings->DefaultGameMode.Get();
	if (!GameModeClass)
	{
		FString Path;
		if (GConfig->GetString("/Script/EngineSettings.GameMapsSettings", "GlobalDefaultGameMode", Path, GEngineIni) && !Path.IsEmpty())
		{
			GameModeClass = StaticLoadClass(AGameModeBase::StaticClass(), nullptr, *Path);
			// A bad path is only logged; the base class below still gives the world a game mode.
			if (!GameModeClass) UE_LOG(LogWorld, Error, "GlobalDefaultGameMode '%s' is not a game mode class", *Path);
		}
	}
	if (!GameModeClass) GameModeClass = AGameModeBase::StaticClass();
	FActorSpawnParameters Params;
	Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
	AuthorityGameMode = Cast<AGameModeBase>(SpawnActor(GameModeClass, nullptr, nullptr, Params));
	return AuthorityGameMode != nullptr;
}

void UWorld::InitializeActorsForPlay(const FString& MapName, const FString& Options)
{
	// InitGame comes before the actor loop, so actors not yet initialised find the game mode set
	// up. An error text is logged and does not stop the start.
	if (AuthorityGameMode)
	{
		FString Error;
		AuthorityGameMode->InitGame(MapName, Options, Error);
		if (!Error.IsEmpty()) UE_LOG(LogWorld, Warning, "InitGame of %s: %s", *MapName, *Error);
	}
	// Actors that SpawnActor or an earlier call already initialised are skipped. The copies keep
	// the loops valid when initialisation spawns or destroys actors.
	for (ULevel* Level : TArray<ULevel*>(Levels))
		for (AActor* Actor : TArray<TObjectPtr<AActor>>(Level->Actors))
			if (IsValid(Actor) && !Actor->IsActorInitialized()) Actor->PostActorConstruction();
}

APlayerController* UWorld::SpawnPlayActor(UPlayer* NewPlayer, const FString& Options, FString& OutError)
{
	if (!AuthorityGameMode)
	{
		OutError = "the world has no game mode";
		return nullptr;
	}
	// Login creates the controller or fills OutError. The player is attached before PostLogin,
	// which therefore sees a controller with its player.
	APlayerController* Controller = AuthorityGameMode->Login(NewPlayer, Options, OutError);
	if (!Controller) return nullptr;
	Controller->SetPlayer(NewPlayer);
	AuthorityGameMode->PostLogin(Controller);
	return Controller;
}

void UWorld::BeginPlay()
{
	FEngineTrace::Event("WorldBeginPlay", {{"map", *GetMapName()}});
	// Subsystems are told first, before actors begin play. With a game mode the start goes through
	// its StartPlay; without one the world notifies the actors itself.
	for (USubsystem* Subsystem : TArray<USubsystem*>(SubsystemCollection.GetAll())) static_cast<UWorldSubsystem*>(Subsystem)->OnWorldBeginPlay(*this);
	if (AuthorityGameMode) AuthorityGameMode->StartPlay();
	else NotifyBeginPlay();
	FWorldDelegates::OnWorldBeginPlay.Broadcast(this);
}

void UWorld::NotifyBeginPlay()
{
	if (bBegunPlay) return;
	// Set before the dispatch: a level made visible by an actor's BeginPlay is not in the copy of
	// Levels below, and AddVisibleLevel reads this flag to start its initialised actors.
	bBegunPlay = true;
	if (AuthorityGameMode) AuthorityGameMode->DispatchBeginPlay();
	for (ULevel* Level : TArray<ULevel*>(Levels))
		for (AActor* Actor : TArray<TObjectPtr<AActor>>(Level->Actors))
			if (IsValid(Actor)) Actor->DispatchBeginPlay();
}

void UWorld::BeginTearingDown()
{
	// Set before the broadcast, so listeners can no longer spawn actors; SpawnActor refuses from
	// here on.
	bIsTearingDown = true;
	FWorldDelegates::OnWorldBeginTearDown.Broadcast(this);
}

void UWorld::EndPlay(EEndPlayReason::Type Reason)
{
	// Walks backwards so streamed levels end play before the persistent level at index 0.
	for (int32 I = Levels.Num() - 1; I >= 0; --I)
		for (AActor* Actor : TArray<TObjectPtr<AActor>>(Levels[I]->Actors))
			if (IsValid(Actor)) Actor->RouteEndPlay(Reason);
	bBegunPlay = false;
}

void UWorld::CleanupWorld(bool bSessionEnded, bool bCleanupResources)
{
	// Subsystems are gone by the time OnWorldCleanup is broadcast, so listeners cannot look them
	// up. Clearing the initialised flag stops Tick and lets InitWorld run again.
	SubsystemCollection.Deinitialize();
	bIsWorldInitialized = false;
	PlayerControllers.Empty();
	FWorldDelegates::OnWorldCleanup.Broadcast(this, bSessionEnded, bCleanupResources);
}

void UWorld::MarkWorldAsGarbage()
{
	// Marks everything under the outermost object, nested objects included. Root flags are removed
	// too, since a rooted object would otherwise be kept alive.
	auto MarkOuterTree = [](UObject* Root) {
		UObject* Top = Root->GetOutermost();
		// A world made in the transient package takes only itself along.
		if (Top == GetTransientPackage()) Top = Root;
		ForEachObjectWithOuter(Top, [](UObject* O) { O->RemoveFromRoot(); O->MarkAsGarbage(); }, true);
		Top->RemoveFromRoot();
		Top->MarkAsGarbage();
	};
	// A loaded level can have a different outermost package from the world, so the world's own
	// tree might not reach it.
	for (ULevelStreaming* Streaming : StreamingLevels)
		if (Streaming && Streaming->LoadedLevel) MarkOuterTree(Streaming->LoadedLevel.Get());
	MarkOuterTree(this);
	Levels.Reset();
}

void UWorld::Tick(ELevelTick TickType, float DeltaSeconds)
{
	if (!bIsWorldInitialized) return;
	const float Dilation = GetWorldSettings() ? GetWorldSettings()->TimeDilation : 1.0f;
	// World time is dilated, real time is not: with 0.02 seconds and a dilation of 0.5,
	// TimeSeconds gains 0.01 and RealTimeSeconds 0.02. While paused only real time advances, yet
	// the dilated step is still passed on.
	DeltaTimeSeconds = DeltaSeconds * Dilation;
	RealTimeSeconds += DeltaSeconds;
	if (!bPaused) TimeSeconds += DeltaTimeSeconds;

	// Streaming goes first, so a level that becomes visible now can have its actors ticked in the
	// same frame.
	UpdateLevelStreaming();
	TickActors(DeltaTimeSeconds, bPaused);
	for (USubsystem* Subsystem : TArray<USubsystem*>(SubsystemCollection.GetAll()))
	{
		UTickableWorldSubsystem* Tickable = Cast<UTickableWorldSubsystem>(Subsystem);
		// A subsystem must pass every gate: initialised, willing to tick, allowed while paused if
		// the world is paused, and allowed in the editor if this is not a game world.
		if (!Tickable || !Tickable->IsInitialized() || !Tickable->IsTickable()) continue;
		if (bPaused && !Tickable->IsTickableWhenPaused()) continue;
		if (!IsGameWorld() && !Tickable->IsTickableInEditor()) continue;
		Tickable->Tick(DeltaTimeSeconds);
	}
}

void UWorld::TickActors(float DeltaSeconds, bool bInPaused)
{
	if (!bBegunPlay) return;
	for (ULevel* Level : TArray<ULevel*>(Levels))
	{
		// An actor spawned into this level during the loop waits for the next frame; one spawned
		// into a level not yet reached is still picked up.
		const TArray<TObjectPtr<AActor>> Actors = Level->Actors;
		for (AActor* Actor : Actors)
		{
			// Rechecked for each entry because an actor ticked earlier may have destroyed this
			// one.
			if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || !Actor->HasActorBegunPlay()) continue;
			if (Actor->PrimaryActorTick.ShouldTick(DeltaSeconds, bInPaused)) Actor->TickActor(DeltaSeconds, LEVELTICK_All);
			// Components have their own tick function, so they can tick even when the actor does
			// not. Validity is tested after TickActor, which may have destroyed them.
			for (UActorComponent* Component : TArray<TObjectPtr<UActorComponent>>(Actor->GetComponents()))
				if (IsValid(Component) && Component->IsRegistered() && Component->HasBegunPlay() &&
				    Component->PrimaryComponentTick.ShouldTick(DeltaSeconds, bInPaused))
					Component->TickComponent(DeltaSeconds, LEVELTICK_All, &Component->PrimaryComponentTick);
			// Zero or less means no limit. With 0.05 left and steps of 0.02 the values are 0.03,
			// 0.01 and -0.01, so the third tick destroys the actor. Pausing stops the countdown.
			if (Actor->LifeSpanRemaining > 0.0f && !bInPaused)
			{
				Actor->LifeSpanRemaining -= DeltaSeconds;
				if (Actor->LifeSpanRemaining <= 0.0f) DestroyActor(Actor);
			}
		}
	}
}

FString UWorld::GetMapName() const { return GetName(); }

AWorldSettings* UWorld::GetWorldSettings() const { return PersistentLevel ? PersistentLevel->WorldSettings.Get() : nullptr; }

void UWorld::AddStreamingLevel(ULevelStreaming* StreamingLevel)
{
	if (StreamingLevel && !StreamingLevels.Contains(StreamingLevel)) StreamingLevels.Add(StreamingLevel);
}

APlayerController* UWorld::GetFirstPlayerController() const
{
	// The entries are weak, so controllers that have died are passed over and the first live one
	// in order of adding is returned.
	for (const TWeakObjectPtr<APlayerController>& PC : PlayerControllers)
		if (APlayerController* Controller = PC.Get()) return Controller;
	return nullptr;
}

TArray<APlayerController*> UWorld::GetPlayerControllers() const
{
	TArray<APlayerController*> Out;
	for (const TWeakObjectPtr<APlayerController>& PC : PlayerControllers)
		if (APlayerController* Controller = PC.Get()) Out.Add(Controller);
	return Out;
}

void UWorld::AddController(APlayerController* Controller)
{
	if (Controller && !PlayerControllers.Contains(TWeakObjectPtr<APlayerController>(Controller))) PlayerControllers.Add(Controller);
}

void UWorld::RemoveController(APlayerController* Controller)
{
	PlayerControllers.Remove(TWeakObjectPtr<APlayerController>(Controller));
}

// Checks the request, constructs the actor in its level and starts its initialisation. Every
// refusal returns null, so callers must test the result.
AActor* UWorld::SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation, const FActorSpawnParameters& Params)
{
	if (!Class)
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor failed: no class was given");
		return nullptr;
	}
	if (!Class->IsChildOf(AActor::StaticClass()))
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor failed: %s is not an actor class", *Class->GetName());
		return nullptr;
	}
	if (Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor failed: %s is abstract", *Class->GetName());
		return nullptr;
	}
	// The classes must match exactly, a subclass is not enough, because the copy below applies
	// this class's properties to both objects.
	if (Params.Template && Params.Template->GetClass() != Class)
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor failed: the template %s is not a %s", *Params.Template->GetName(), *Class->GetName());
		return nullptr;
	}
	if (bIsTearingDown)
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor of %s refused: the world %s is being torn down", *Class->GetName(), *GetName());
		return nullptr;
	}
	ULevel* Level = Params.OverrideLevel ? Params.OverrideLevel : PersistentLevel.Get();
	if (!Level)
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor of %s failed: the world has no level", *Class->GetName());
		return nullptr;
	}
	FName Name = Params.Name;
	// A taken name is replaced by a unique one under Requested, returns null silently under
	// Required_ReturnNull, and is logged as an error in the other modes.
	if (!Name.IsNone() && StaticFindObjectFast(nullptr, Level, Name))
	{
		switch (Params.NameMode)
		{
		case ESpawnActorNameMode::Requested: Name = MakeUniqueObjectName(Level, Class, Name); break;
		case ESpawnActorNameMode::Required_ReturnNull: return nullptr;
		default:
			UE_LOG(LogSpawn, Error, "SpawnActor failed: an object named %s already exists in %s", *Name.ToString(), *Level->GetPathName());
			return nullptr;
		}
	}
	AActor* Actor = static_cast<AActor*>(StaticConstructObject(Class, Level, Name, Params.ObjectFlags));
	if (!Actor) return nullptr;
	if (Params.Template)
		for (FProperty* Property : Class->GetAllProperties())
			if (!Property->HasAnyPropertyFlags(CPF_InstancedReference | CPF_Transient))
				Property->CopyValue(Property->ContainerPtrToValuePtr(static_cast<void*>(Actor)),
				                    Property->ContainerPtrToValuePtr(static_cast<const void*>(Params.Template)));
	if (Params.SpawnCollisionHandlingOverride != ESpawnActorCollisionHandlingMethod::Undefined)
		Actor->SpawnCollisionHandlingMethod = Params.SpawnCollisionHandlingOverride;
	// Listed before initialisation, so code run from PostSpawnInitialize already finds the actor
	// in its level.
	Level->Actors.Add(Actor);
	FEngineTrace::Event("ActorSpawned", {{"class", *Class->GetName()}, {"name", *Actor->GetName()}});
	Actor->PostSpawnInitialize(Location, Rotation, Params.Owner, Params.Instigator);
	// With deferred construction the caller receives the actor before PostActorConstruction and
	// has to finish it.
	if (!Params.bDeferConstruction) Actor->PostActorConstruction();
	return Actor;
}

bool UWorld::DestroyActor(AActor* Actor, bool bNetForce, bool bShouldModifyLevel)
{
	if (!Actor) return false;
	// Already destroyed or on the way counts as success, which also ends re-entrant calls made
	// from the callbacks below.
	if (Actor->IsActorBeingDestroyed() || Actor->IsGarbage()) return true;
	if (Actor->GetWorld() != this)
	{
		UE_LOG(LogSpawn, Warning, "DestroyActor: %s is not in the world %s", *Actor->GetName(), *GetName());
		return false;
	}
	if (Actor == GetWorldSettings())
	{
		UE_LOG(LogSpawn, Warning, "DestroyActor: the world settings of %s cannot be destroyed", *GetName());
		return false;
	}
	// The flag comes first to guard against re-entry; garbage marking comes last, so Destroyed and
	// the end-play code still work on a valid object.
	Actor->bActorIsBeingDestroyed = true;
	FEngineTrace::Event("ActorDestroyed", {{"class", *Actor->GetClass()->GetName()}, {"name", *Actor->GetName()}});
	Actor->Destroyed();
	Actor->RouteEndPlay(EEndPlayReason::Destroyed);
	Actor->SetOwner(nullptr);
	Actor->UnregisterAllComponents();
	if (ULevel* Level = Actor->GetLevel()) Level->Actors.RemoveSingle(Actor);
	if (AuthorityGameMode == Actor) AuthorityGameMode = nullptr;
	for (UActorComponent* Component : Actor->GetComponents())
		if (Component) Component->MarkAsGarbage();
	Actor->MarkAsGarbage();
	return true;
}

void UWorld::ForEachActor(const std::function<void(AActor*)>& Fn) const
{
	// Works on copies, so Fn may spawn or destroy actors; those spawned into a level already
	// copied are not visited.
	for (ULevel* Level : TArray<ULevel*>(Levels))
		for (AActor* Actor : TArray<TObjectPtr<AActor>>(Level->Actors))
			if (IsValid(Actor) && !Actor->IsActorBeingDestroyed()) Fn(Actor);
}

void UWorld::UpdateLevelStreaming()
{
	for (ULevelStreaming* Streaming : TArray<TObjectPtr<ULevelStreaming>>(StreamingLevels))
		if (IsValid(Streaming)) Streaming->UpdateStreamingState();
}

// Also handles a level shown again: its actors are already initialised and only need begin play,
// and only if the world has begun. Level must not be null.
void UWorld::AddVisibleLevel(ULevel* Level)
{
	if (!Levels.Contains(Level)) Levels.Add(Level);
	Level->bIsVisible = true;
	for (AActor* Actor : TArray<TObjectPtr<AActor>>(Level->Actors))
	{
		if (!IsValid(Actor)) continue;
		if (!Actor->IsActorInitialized()) Actor->PostActorConstruction();
		else if (bBegunPlay) Actor->DispatchBeginPlay(true);
	}
}

void UWorld::RemoveVisibleLevel(ULevel* Level)
{
	// Actors end play while the level is still listed and visible. They are not destroyed, so
	// AddVisibleLevel can start them again.
	for (AActor* Actor : TArray<TObjectPtr<AActor>>(Level->Actors))
		if (IsValid(Actor)) Actor->RouteEndPlay(EEndPlayReason::RemovedFromWorld);
	Level->bIsVisible = false;
	Levels.Remove(Level);
}

void UWorld::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	// The subsystems are not among the properties registered for this class, so this call reports
	// them to the collector.
	SubsystemCollection.AddReferencedObjects(Collector);
}
