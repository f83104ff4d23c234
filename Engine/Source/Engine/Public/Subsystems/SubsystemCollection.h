#pragma once
#include "CoreMinimal.h"
#include "Subsystems/Subsystem.h"
#include "UObject/GCObject.h"

class FReferenceCollector;

// The subsystems of one owner: one instance of every native, non-abstract
// class derived from the collection's base class whose default object agrees
// to be created. Made in class registration order (dependencies first when a
// subsystem asks for them), torn down in reverse.
// The owner reports the subsystems to the collector (AddReferencedObjects),
// so a collection never keeps an unreachable owner alive.
class ENGINE_API FSubsystemCollectionBase
{
public:
	explicit FSubsystemCollectionBase(UClass* InBaseType) : BaseType(InBaseType) {}
	FSubsystemCollectionBase(const FSubsystemCollectionBase&) = delete;
	FSubsystemCollectionBase& operator=(const FSubsystemCollectionBase&) = delete;

	void Initialize(UObject* NewOuter);
	void Deinitialize();
	bool IsInitialized() const { return Outer != nullptr; }
	UObject* GetOuter() const { return Outer; }

	// From a subsystem's Initialize: makes sure that class is initialised first.
	USubsystem* InitializeDependency(UClass* SubsystemClass);
	template <typename T> T* InitializeDependency() { return static_cast<T*>(InitializeDependency(T::StaticClass())); }

	// The subsystem of exactly that class, else the first one derived from it.
	USubsystem* GetSubsystemBase(UClass* SubsystemClass) const;
	template <typename T> T* GetSubsystem() const { return static_cast<T*>(GetSubsystemBase(T::StaticClass())); }
	// Every subsystem of that class or derived from it, in creation order.
	TArray<USubsystem*> GetSubsystemArray(UClass* SubsystemClass) const;
	const TArray<USubsystem*>& GetAll() const { return Subsystems; }

	void AddReferencedObjects(FReferenceCollector& Collector);

private:
	USubsystem* AddAndInitializeSubsystem(UClass* SubsystemClass);
	UClass* BaseType;
	UObject* Outer = nullptr;
	bool bPopulating = false;
	TArray<USubsystem*> Subsystems;
};

template <typename TBaseType>
class FSubsystemCollection : public FSubsystemCollectionBase
{
public:
	FSubsystemCollection() : FSubsystemCollectionBase(TBaseType::StaticClass()) {}
};
