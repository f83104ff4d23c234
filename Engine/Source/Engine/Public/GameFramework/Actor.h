#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"
#include "UObject/BaseStructures.h"
#include "Engine/EngineTypes.h"
#include "Engine/EngineBaseTypes.h"

class UActorComponent;
class USceneComponent;
class UInputComponent;
class APawn;
class APlayerController;
class ULevel;
class UWorld;

// Something placed in or spawned into a level. Its components hold its
// transform and behaviour; begin-play, tick and end-play are driven by its world.
UCLASS(Config = Engine)
class ENGINE_API AActor : public UObject
{
	DECLARE_UCLASS(AActor, UObject)
public:
	AActor();

	FActorTickFunction PrimaryActorTick;
	// Actors of the world's settings do not show up in play.
	bool bHidden = false;
	ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingMethod = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	TObjectPtr<USceneComponent> RootComponent;
	TObjectPtr<UInputComponent> InputComponent;
	// Seconds until the actor destroys itself; 0 lives forever.
	float InitialLifeSpan = 0.0f;

	// Lifecycle, driven by the world.
	void PostSpawnInitialize(const FVector* Location, const FRotator* Rotation, AActor* InOwner, APawn* InInstigator);
	void PostActorConstruction();
	virtual void PostActorCreated() {}
	virtual void PreInitializeComponents() {}
	virtual void PostInitializeComponents();
	void InitializeComponents();
	void RegisterAllComponents();
	void UnregisterAllComponents();
	bool IsActorInitialized() const { return bActorInitialized; }

	// Begin-play: called once by the world. The base work registers the tick,
	// begins play for the components, raises the content event
	// "ReceiveBeginPlay" and marks the actor as having begun play.
	void DispatchBeginPlay(bool bFromLevelStreaming = false);
	bool HasActorBegunPlay() const { return ActorHasBegunPlay == EActorBeginPlayState::HasBegunPlay; }
	bool IsActorBeginningPlay() const { return ActorHasBegunPlay == EActorBeginPlayState::BeginningPlay; }
	// Ends play once if the actor began it.
	void RouteEndPlay(EEndPlayReason::Type EndPlayReason);

	virtual void Tick(float DeltaSeconds);
	void TickActor(float DeltaSeconds, ELevelTick TickType);
	void SetActorTickEnabled(bool bEnabled) { PrimaryActorTick.SetTickFunctionEnable(bEnabled); }
	bool IsActorTickEnabled() const { return PrimaryActorTick.IsTickFunctionEnabled(); }
	void RegisterAllActorTickFunctions(bool bRegister);

	// Destroys this actor through its world.
	bool Destroy(bool bNetForce = false, bool bShouldModifyLevel = true);
	void K2_DestroyActor() { Destroy(); }
	bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }
	virtual void Destroyed() {}

	AActor* GetOwner() const { return Owner.Get(); }
	template <typename T> T* GetOwner() const { return Cast<T>(GetOwner()); }
	virtual void SetOwner(AActor* NewOwner);
	APawn* GetInstigator() const { return Instigator.Get(); }
	void SetInstigator(APawn* InInstigator) { Instigator = InInstigator; }
	ULevel* GetLevel() const;
	UWorld* GetWorld() const override;

	// Input: the actor's input component joins the controller's input stack.
	virtual void EnableInput(APlayerController* PlayerController);
	virtual void DisableInput(APlayerController* PlayerController);
	void CreateInputComponent(UClass* InputComponentToCreate);

	// Transform of the root component (zero without one).
	FVector GetActorLocation() const;
	FRotator GetActorRotation() const;
	FVector GetActorScale3D() const;
	bool SetActorLocation(const FVector& NewLocation);
	bool SetActorRotation(const FRotator& NewRotation);
	void SetActorScale3D(const FVector& NewScale);
	bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
	USceneComponent* GetRootComponent() const { return RootComponent.Get(); }
	bool SetRootComponent(USceneComponent* NewRootComponent);
	void SetActorHiddenInGame(bool bNewHidden) { bHidden = bNewHidden; }
	bool IsHidden() const { return bHidden; }

	// Components whose outer is this actor, in creation order.
	const TArray<TObjectPtr<UActorComponent>>& GetComponents() const { return OwnedComponents; }
	template <typename T> T* FindComponentByClass() const { return Cast<T>(FindComponentByClass(T::StaticClass())); }
	UActorComponent* FindComponentByClass(UClass* ComponentClass) const;
	void AddOwnedComponent(UActorComponent* Component);
	void RemoveOwnedComponent(UActorComponent* Component);

	// Inside a constructor: a component (or other sub-object) of this actor
	// made with it, named Name.
	template <typename T> T* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false)
	{
		return static_cast<T*>(CreateDefaultSubobjectOfClass(T::StaticClass(), SubobjectName, bTransient));
	}
	UObject* CreateDefaultSubobjectOfClass(UClass* Class, FName SubobjectName, bool bTransient);

	// Content events.
	void ReceiveBeginPlay();
	void ReceiveTick(float DeltaSeconds);
	void ReceiveEndPlay(EEndPlayReason::Type EndPlayReason);

protected:
	virtual void BeginPlay();
	virtual void EndPlay(EEndPlayReason::Type EndPlayReason);

private:
	enum class EActorBeginPlayState : uint8 { HasNotBegunPlay, BeginningPlay, HasBegunPlay };
	friend class UWorld;
	TObjectPtr<AActor> Owner;
	TObjectPtr<APawn> Instigator;
	TArray<TObjectPtr<UActorComponent>> OwnedComponents;
	EActorBeginPlayState ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
	bool bActorInitialized = false;
	bool bActorIsBeingDestroyed = false;
	float LifeSpanRemaining = 0.0f;
};
