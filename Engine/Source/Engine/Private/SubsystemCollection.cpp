/*
 * Creates at most one instance of each native, concrete subsystem class for an owning object,
 * finds instances by class and shuts them down together. Initialize passes the registered classes
 * to AddAndInitializeSubsystem, and a subsystem that needs another during its own Initialize
 * re-enters through InitializeDependency. Outer marks the collection as in use and bPopulating the
 * span in which dependencies may be created. Deinitialize clears Outer, so the collection can be
 * filled again.
 */
#include "Subsystems/SubsystemCollection.h"
#include "EngineGlobals.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"

IMPLEMENT_UCLASS(USubsystem, "/Script/Engine", CLASS_Abstract, nullptr) {}
IMPLEMENT_UCLASS(UDynamicSubsystem, "/Script/Engine", CLASS_Abstract, nullptr) {}
IMPLEMENT_UCLASS(UEngineSubsystem, "/Script/Engine", CLASS_Abstract, nullptr) {}
IMPLEMENT_UCLASS(UGameInstanceSubsystem, "/Script/Engine", CLASS_Abstract, nullptr) {}
IMPLEMENT_UCLASS(ULocalPlayerSubsystem, "/Script/Engine", CLASS_Abstract, nullptr) {}

void FSubsystemCollectionBase::Initialize(UObject* NewOuter)
{
	if (Outer || !NewOuter) return;
	Outer = NewOuter;
	bPopulating = true;
	for (UClass* Class : FTypeRegistry::Get().GetDerivedClasses(BaseType)) AddAndInitializeSubsystem(Class);
	bPopulating = false;
}

USubsystem* FSubsystemCollectionBase::AddAndInitializeSubsystem(UClass* SubsystemClass)
{
	if (!SubsystemClass || !SubsystemClass->IsChildOf(BaseType)) return nullptr;
	// Content classes and abstract bases are never instanced on their own.
	if (!SubsystemClass->IsNative() || SubsystemClass->HasAnyClassFlags(CLASS_Abstract)) return nullptr;
	// The walk in Initialize also meets classes already created as dependencies; returning the
	// existing instance keeps one per class.
	for (USubsystem* Existing : Subsystems)
		if (Existing->GetClass() == SubsystemClass) return Existing;
	// The class default object answers whether to create, so a refusal costs no instance.
	const USubsystem* Default = Cast<USubsystem>(SubsystemClass->GetDefaultObject());
	if (!Default || !Default->ShouldCreateSubsystem(Outer)) return nullptr;
	USubsystem* Subsystem = NewObject<USubsystem>(Outer, SubsystemClass);
	if (!Subsystem) return nullptr;
	// Stored before Initialize runs, so a nested request for the same class finds this instance
	// instead of creating another.
	Subsystems.Add(Subsystem);
	Subsystem->Initialize(*this);
	return Subsystem;
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(UClass* SubsystemClass)
{
	// Outside population this only looks up what exists and creates nothing.
	if (!bPopulating)
	{
		UE_LOG(LogEngine, Error, "InitializeDependency(%s) outside a subsystem's Initialize", SubsystemClass ? *SubsystemClass->GetName() : "null");
		return GetSubsystemBase(SubsystemClass);
	}
	USubsystem* Result = AddAndInitializeSubsystem(SubsystemClass);
	if (!Result && SubsystemClass && !SubsystemClass->IsChildOf(BaseType))
		UE_LOG(LogEngine, Error, "%s is not a %s and cannot be a dependency here", *SubsystemClass->GetName(), *BaseType->GetName());
	return Result;
}

void FSubsystemCollectionBase::Deinitialize()
{
	// Every Deinitialize call finishes before any subsystem is marked as garbage.
	for (int32 I = Subsystems.Num() - 1; I >= 0; --I) Subsystems[I]->Deinitialize();
	for (USubsystem* S : Subsystems) S->MarkAsGarbage();
	Subsystems.Empty();
	Outer = nullptr;
}

USubsystem* FSubsystemCollectionBase::GetSubsystemBase(UClass* SubsystemClass) const
{
	if (!SubsystemClass) return nullptr;
	// An exact match wins over an earlier subclass instance; a base class falls through to the
	// first instance derived from it.
	for (USubsystem* S : Subsystems)
		if (S->GetClass() == SubsystemClass) return S;
	for (USubsystem* S : Subsystems)
		if (S->IsA(SubsystemClass)) return S;
	return nullptr;
}

TArray<USubsystem*> FSubsystemCollectionBase::GetSubsystemArray(UClass* SubsystemClass) const
{
	TArray<USubsystem*> Out;
	for (USubsystem* S : Subsystems)
		if (S->IsA(SubsystemClass)) Out.Add(S);
	return Out;
}

void FSubsystemCollectionBase::AddReferencedObjects(FReferenceCollector& Collector)
{
	// Entries go in by reference so the collector can null them; nulls are then dropped because
	// the other loops dereference without checking.
	for (USubsystem*& S : Subsystems) Collector.AddReferencedObject(S);
	Subsystems.RemoveAll([](USubsystem* S) { return S == nullptr; });
}

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const { return Cast<UGameInstance>(GetOuter()); }
ULocalPlayer* ULocalPlayerSubsystem::GetLocalPlayer() const { return Cast<ULocalPlayer>(GetOuter()); }
