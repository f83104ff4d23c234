/*
 * Carries an actor from spawning through play to destruction and forwards its play events to
 * content classes. PostActorConstruction registers and initializes the components, then begins
 * play if the world is already running; RouteEndPlay closes play and lets the actor start again.
 * Components put themselves into OwnedComponents when constructed, and that list drives
 * registration, ticking and begin and end play. The transform and input functions work through
 * RootComponent and InputComponent and cope with either being null.
 */
#include "GameFramework/Actor.h"
#include "Components/InputComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "EngineGlobals.h"
#include "EngineTrace.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Misc/ConfigCacheIni.h"
#include "ContentEvents.h"

IMPLEMENT_UCLASS(AActor, "/Script/Engine", CLASS_Config, "Engine")
{
	BF_PROPERTY(bHidden, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(SpawnCollisionHandlingMethod, CPF_Edit);
	BF_PROPERTY(RootComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference | CPF_ExportObject);
	BF_PROPERTY(InputComponent, CPF_InstancedReference | CPF_ExportObject);
	BF_PROPERTY(InitialLifeSpan, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Owner, CPF_Transient);
	BF_PROPERTY(Instigator, CPF_Transient);
	BF_PROPERTY(OwnedComponents, CPF_InstancedReference | CPF_ExportObject | CPF_Transient);
	BF_FUNCTION(K2_DestroyActor, FUNC_BlueprintCallable | FUNC_Public);
	BF_FUNCTION(GetActorLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
	BF_FUNCTION(SetActorHiddenInGame, FUNC_BlueprintCallable | FUNC_Public | FUNC_Final, "bNewHidden");
	BF_EVENT(ReceiveBeginPlay, FUNC_Public);
	BF_EVENT_PARAMS(ReceiveTick, FUNC_Public, (float), "DeltaSeconds");
	BF_EVENT_PARAMS(ReceiveEndPlay, FUNC_Public, (EEndPlayReason::Type), "EndPlayReason");
}

namespace
{

// The configured class wins if it loads as an input component class. A missing or empty setting
// falls back to UInputComponent silently, an unusable one with a warning.
UClass* DefaultInputComponentClass()
{
	FString Path;
	if (GConfig->GetString("/Script/Engine.InputSettings", "DefaultInputComponentClass", Path, GInputIni) && !Path.IsEmpty())
	{
		if (UClass* Class = StaticLoadClass(UInputComponent::StaticClass(), nullptr, *Path)) return Class;
		UE_LOG(LogEngine, Warning, "DefaultInputComponentClass '%s' is not an input component class", *Path);
	}
	return UInputComponent::StaticClass();
}
}

void AActor::ReceiveBeginPlay()
{
	static const FName EventName("ReceiveBeginPlay");
	// The event has no parameters; the type is spelled out because nullptr gives the template
	// nothing to deduce it from.
	RaiseContentEvent<int32>(this, EventName, nullptr);
}

void AActor::ReceiveTick(float DeltaSeconds)
{
	static const FName EventName("ReceiveTick");
	RaiseContentEvent(this, EventName, &DeltaSeconds);
}

void AActor::ReceiveEndPlay(EEndPlayReason::Type EndPlayReason)
{
	static const FName EventName("ReceiveEndPlay");
	RaiseContentEvent(this, EventName, &EndPlayReason);
}

AActor::AActor() = default;

UObject* AActor::CreateDefaultSubobjectOfClass(UClass* Class, FName SubobjectName, bool bTransient)
{
	// Of the actor's own flags only RF_Transient passes to the subobject.
	EObjectFlags Flags = RF_DefaultSubObject | (GetFlags() & RF_Transient);
	// Subobjects of a class default object or archetype serve as templates too, so they get the
	// archetype flag.
	if (HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject)) Flags |= RF_ArchetypeObject;
	if (bTransient) Flags |= RF_Transient;
	return StaticConstructObject(Class, this, SubobjectName, Flags);
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
	// The component constructor calls this; the Contains test keeps a component from being listed
	// twice.
	if (Component && !OwnedComponents.Contains(Component)) OwnedComponents.Add(Component);
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
	// The two shortcut pointers are cleared along with the list entry, so neither keeps naming a
	// component the actor no longer owns.
	OwnedComponents.Remove(Component);
	if (RootComponent == Component) RootComponent = nullptr;
	if (InputComponent == Component) InputComponent = nullptr;
}

UActorComponent* AActor::FindComponentByClass(UClass* ComponentClass) const
{
	// The first match in list order wins, and subclasses of ComponentClass count as matches.
	for (UActorComponent* Component : OwnedComponents)
		if (Component && Component->IsA(ComponentClass)) return Component;
	return nullptr;
}

ULevel* AActor::GetLevel() const { return GetTypedOuter<ULevel>(); }

UWorld* AActor::GetWorld() const
{
	if (HasAnyFlags(RF_ClassDefaultObject)) return nullptr;
	ULevel* Level = GetLevel();
	return Level ? Level->GetWorld() : nullptr;
}

void AActor::SetOwner(AActor* NewOwner) { Owner = NewOwner; }

void AActor::PostSpawnInitialize(const FVector* Location, const FRotator* Rotation, AActor* InOwner, APawn* InInstigator)
{
	// A null Location or Rotation keeps the value the root component already has. Without a root
	// component both are ignored.
	if (RootComponent)
	{
		if (Location) RootComponent->SetRelativeLocation(*Location);
		if (Rotation) RootComponent->SetRelativeRotation(*Rotation);
	}
	// Owner and instigator are set before PostActorCreated, so overrides of it can read them.
	SetOwner(InOwner);
	Instigator = InInstigator;
	PostActorCreated();
}

void AActor::PostActorConstruction()
{
	// Registration has to come first, because InitializeComponents skips unregistered components.
	// While bActorInitialized is false, RegisterComponent leaves activation and initialization to
	// that later pass.
	RegisterAllComponents();
	PreInitializeComponents();
	InitializeComponents();
	PostInitializeComponents();
	// Repeated here so that the flag is set even when an override of PostInitializeComponents does
	// not call the base.
	bActorInitialized = true;
	UWorld* World = GetWorld();
	ULevel* Level = GetLevel();
	// An actor added to a visible level of a running world begins play at once; otherwise a later
	// DispatchBeginPlay call has to do it. The last test matters because the hooks above may have
	// destroyed the actor.
	if (World && World->HasBegunPlay() && Level && Level->bIsVisible && !IsActorBeingDestroyed()) DispatchBeginPlay();
}

void AActor::PostInitializeComponents() { bActorInitialized = true; }

void AActor::RegisterAllComponents()
{
	// Works on a copy, since registering can run code that adds or removes components and so
	// changes OwnedComponents.
	for (UActorComponent* Component : TArray<TObjectPtr<UActorComponent>>(OwnedComponents))
		if (IsValid(Component) && !Component->IsRegistered()) Component->RegisterComponent();
}

void AActor::UnregisterAllComponents()
{
	// Tests for null rather than IsValid, so components already marked as garbage are still
	// unregistered.
	for (UActorComponent* Component : TArray<TObjectPtr<UActorComponent>>(OwnedComponents))
		if (Component && Component->IsRegistered()) Component->UnregisterComponent();
}

void AActor::InitializeComponents()
{
	for (UActorComponent* Component : TArray<TObjectPtr<UActorComponent>>(OwnedComponents))
	{
		if (!IsValid(Component) || !Component->IsRegistered()) continue;
		// Activation comes before initialization, the order RegisterComponent also uses for late
		// components. Each step tests its own state, so neither is repeated.
		if (Component->bAutoActivate && !Component->IsActive()) Component->Activate(true);
		if (Component->bWantsInitializeComponent && !Component->HasBeenInitialized()) Component->InitializeComponent();
	}
}

void AActor::DispatchBeginPlay(bool bFromLevelStreaming)
{
	UWorld* World = GetWorld();
	if (ActorHasBegunPlay != EActorBeginPlayState::HasNotBegunPlay || !World || !IsValid(this) || bActorIsBeingDestroyed) return;
	// Set before BeginPlay runs, so a nested call made from there returns at the check above.
	ActorHasBegunPlay = EActorBeginPlayState::BeginningPlay;
	FEngineTrace::Event("ActorBeginPlay", {{"class", *GetClass()->GetName()}, {"name", *GetName()}});
	BeginPlay();
}

void AActor::BeginPlay()
{
	LifeSpanRemaining = InitialLifeSpan;
	RegisterAllActorTickFunctions(true);
	// Components begin play before the actor's content event, so ReceiveBeginPlay finds them
	// already in play.
	for (UActorComponent* Component : TArray<TObjectPtr<UActorComponent>>(OwnedComponents))
		if (IsValid(Component) && Component->IsRegistered() && !Component->HasBegunPlay()) Component->BeginPlay();
	ReceiveBeginPlay();
	// The base method sets this state. An override that does not call it leaves BeginningPlay, and
	// RouteEndPlay then skips EndPlay.
	ActorHasBegunPlay = EActorBeginPlayState::HasBegunPlay;
}

void AActor::RouteEndPlay(EEndPlayReason::Type EndPlayReason)
{
	if (ActorHasBegunPlay == EActorBeginPlayState::HasBegunPlay) EndPlay(EndPlayReason);
	// An actor whose begin-play skipped the base work never reached play; it may start again.
	ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
}

void AActor::EndPlay(EEndPlayReason::Type EndPlayReason)
{
	// Reset before the event is raised, so a nested RouteEndPlay does not run EndPlay a second
	// time.
	ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
	// The content event comes first, while ticks are still registered and components still in
	// play.
	ReceiveEndPlay(EndPlayReason);
	RegisterAllActorTickFunctions(false);
	for (UActorComponent* Component : TArray<TObjectPtr<UActorComponent>>(OwnedComponents))
		if (Component && Component->HasBegunPlay()) Component->EndPlay(EndPlayReason);
}

void AActor::RegisterAllActorTickFunctions(bool bRegister)
{
	if (bRegister) PrimaryActorTick.RegisterTickFunction();
	else PrimaryActorTick.UnRegisterTickFunction();
	for (UActorComponent* Component : OwnedComponents)
	{
		if (!Component) continue;
		if (bRegister) Component->PrimaryComponentTick.RegisterTickFunction();
		else Component->PrimaryComponentTick.UnRegisterTickFunction();
	}
}

void AActor::Tick(float DeltaSeconds) { ReceiveTick(DeltaSeconds); }

void AActor::TickActor(float DeltaSeconds, ELevelTick TickType)
{
	// Drops a tick that reaches an actor being destroyed or already garbage, so Tick overrides
	// need not test for it.
	if (IsValid(this) && !bActorIsBeingDestroyed) Tick(DeltaSeconds);
}

bool AActor::Destroy(bool bNetForce, bool bShouldModifyLevel)
{
	// A repeated call during destruction reports success without entering the world's code again.
	// An actor outside any world, such as a class default object, returns false.
	if (bActorIsBeingDestroyed) return true;
	UWorld* World = GetWorld();
	return World ? World->DestroyActor(this, bNetForce, bShouldModifyLevel) : false;
}

void AActor::CreateInputComponent(UClass* InputComponentToCreate)
{
	if (InputComponent) return;
	UClass* Class = InputComponentToCreate ? InputComponentToCreate : DefaultInputComponentClass();
	// The actor is the outer, which is how the component's constructor finds its owner. The unique
	// name avoids a clash with an object already under this actor.
	InputComponent = static_cast<UInputComponent*>(StaticConstructObject(Class, this, MakeUniqueObjectName(this, Class, FName("InputComponent")), RF_Transient));
	if (InputComponent) InputComponent->RegisterComponent();
}

void AActor::EnableInput(APlayerController* PlayerController)
{
	if (!IsValid(PlayerController)) return;
	// An existing component is popped before it is pushed, so enabling twice moves it to the top
	// instead of stacking it twice.
	if (!InputComponent) CreateInputComponent(nullptr);
	else PlayerController->PopInputComponent(InputComponent);
	if (InputComponent) PlayerController->PushInputComponent(InputComponent);
}

void AActor::DisableInput(APlayerController* PlayerController)
{
	// The component stays on the actor, so a later EnableInput reuses it.
	if (InputComponent && PlayerController) PlayerController->PopInputComponent(InputComponent);
}

// Without a root component the actor reads as an identity transform: origin, no rotation, scale
// one.
FVector AActor::GetActorLocation() const { return RootComponent ? RootComponent->GetComponentLocation() : FVector(0.0, 0.0, 0.0); }
FRotator AActor::GetActorRotation() const { return RootComponent ? RootComponent->GetComponentRotation() : FRotator(0.0, 0.0, 0.0); }
FVector AActor::GetActorScale3D() const { return RootComponent ? RootComponent->GetComponentScale() : FVector(1.0, 1.0, 1.0); }

bool AActor::SetActorLocation(const FVector& NewLocation)
{
	// False means there is no root component and nothing was moved; the other transform setters
	// that return bool follow the same rule.
	if (!RootComponent) return false;
	RootComponent->SetWorldLocation(NewLocation);
	return true;
}

bool AActor::SetActorRotation(const FRotator& NewRotation)
{
	if (!RootComponent) return false;
	RootComponent->SetWorldRotation(NewRotation);
	return true;
}

void AActor::SetActorScale3D(const FVector& NewScale)
{
	// Scale is set relative, unlike location and rotation, which are set in world space.
	if (RootComponent) RootComponent->SetRelativeScale3D(NewScale);
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
	if (!RootComponent) return false;
	RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation);
	return true;
}

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
	// A component owned by another actor is refused. Null is accepted and clears the root.
	if (NewRootComponent && NewRootComponent->GetOwner() != this) return false;
	RootComponent = NewRootComponent;
	return true;
}
