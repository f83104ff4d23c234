#pragma once
#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

class UClass;
class UFunction;
class UPackage;
class UWorld;
class FReferenceCollector;

// The root of the object model: a name, an outer, a class and flags. Objects
// are made by NewObject, held by the object array and freed by the collector.
class UObject
{
public:
	UObject();
	virtual ~UObject();
	UObject(const UObject&) = delete;
	UObject& operator=(const UObject&) = delete;

	using ThisClass = UObject;
	using ThisType = UObject;
	static UClass* StaticClass();
	static void StaticRegisterReflection(UClass* Class);

	FName GetFName() const { return NamePrivate; }
	FString GetName() const { return NamePrivate.ToString(); }
	UObject* GetOuter() const { return OuterPrivate; }
	UClass* GetClass() const { return ClassPrivate; }
	UPackage* GetPackage() const;
	UObject* GetOutermost() const;
	// "/Package/Path.Object:Sub.Sub" as the engine writes object paths.
	FString GetPathName(const UObject* StopOuter = nullptr) const;
	FString GetFullName() const;
	int32 GetUniqueID() const { return InternalIndex; }

	EObjectFlags GetFlags() const { return FlagsPrivate; }
	void SetFlags(EObjectFlags F) { FlagsPrivate |= F; }
	void ClearFlags(EObjectFlags F) { FlagsPrivate &= ~F; }
	bool HasAnyFlags(EObjectFlags F) const { return (FlagsPrivate & F) != RF_NoFlags; }
	bool HasAllFlags(EObjectFlags F) const { return (FlagsPrivate & F) == F; }
	bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject); }

	bool IsA(const UClass* SomeBase) const;
	template <typename T> bool IsA() const { return IsA(T::StaticClass()); }
	bool IsIn(const UObject* SomeOuter) const;
	template <typename T> T* GetTypedOuter() const
	{
		for (UObject* O = GetOuter(); O; O = O->GetOuter())
			if (O->IsA<T>()) return static_cast<T*>(O);
		return nullptr;
	}

	// Garbage: flagged objects read as invalid and are freed by the next collection.
	void MarkAsGarbage();
	void ClearGarbage();
	bool IsGarbage() const { return HasAnyFlags(RF_MirroredGarbage); }
	void AddToRoot();
	void RemoveFromRoot();
	bool IsRooted() const { return bRooted; }
	bool IsUnreachable() const { return bUnreachable; }

	// Lifecycle hooks.
	virtual void PostInitProperties() {}
	virtual void PostLoad() {}
	virtual void BeginDestroy();
	virtual void FinishDestroy() {}
	bool HasBegunDestroy() const { return HasAnyFlags(RF_BeginDestroyed); }
	bool ConditionalBeginDestroy();
	// Native references the collector cannot see through reflection.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) {}

	virtual UWorld* GetWorld() const;

	// Reflection: functions by name and calls through a parameter block.
	UFunction* FindFunction(FName Name) const;
	UFunction* FindFunctionChecked(FName Name) const;
	virtual void ProcessEvent(UFunction* Function, void* Parms);
	// Raises a content event that takes no parameters; false when there is none.
	bool CallFunctionByName(FName Name);

	// Configuration: reads the class's config section into CPF_Config properties.
	void LoadConfig(UClass* ConfigClass = nullptr);

	// Internal: set by the object system.
	void InternalSetIdentity(FName InName, UObject* InOuter, UClass* InClass, EObjectFlags InFlags);
	void InternalSetName(FName InName) { NamePrivate = InName; }

private:
	friend class FUObjectArray;
	friend struct FGarbageCollector;
	FName NamePrivate;
	UObject* OuterPrivate = nullptr;
	UClass* ClassPrivate = nullptr;
	EObjectFlags FlagsPrivate = RF_NoFlags;
	int32 InternalIndex = -1;
	bool bRooted = false;
	bool bUnreachable = false;
	bool bMarked = false;
};

// Valid: set and not garbage.
inline bool IsValid(const UObject* Obj) { return Obj && !Obj->IsGarbage() && !Obj->HasAnyFlags(RF_BeginDestroyed); }
