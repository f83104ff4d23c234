#pragma once
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/ObjectPtr.h"
#include <functional>

// What NewObject hands to the object being constructed (read by UObject's
// constructor and by CreateDefaultSubobject inside constructors).
struct FObjectInitializer
{
	UClass* Class = nullptr;
	UObject* Outer = nullptr;
	FName Name;
	EObjectFlags Flags = RF_NoFlags;
	UObject* Object = nullptr;     // set once the base constructor has run
	static FObjectInitializer* GetCurrent();
};

UPackage* GetTransientPackage();
UPackage* CreatePackage(const TCHAR* PackageName);

UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags);
FName MakeUniqueObjectName(UObject* Outer, UClass* Class, FName BaseName = NAME_None);

template <typename T>
T* NewObject(UObject* Outer = nullptr, UClass* Class = nullptr, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
	if (!Class) Class = T::StaticClass();
	if (!Class->IsChildOf(T::StaticClass())) return nullptr;
	return static_cast<T*>(StaticConstructObject(Class, Outer ? Outer : (UObject*)GetTransientPackage(), Name, Flags));
}

// Looks an object up by outer and name, or by its full path when Outer is null.
UObject* StaticFindObject(UClass* Class, UObject* Outer, const TCHAR* NameOrPath, bool bExactClass = false);
UObject* StaticFindObjectFast(UClass* Class, UObject* Outer, FName Name);
template <typename T> T* FindObject(UObject* Outer, const TCHAR* NameOrPath)
{
	return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, NameOrPath));
}

// Loads an asset object by path through the registered loader (the engine's
// asset system); finds it first when it is in memory.
UObject* StaticLoadObject(UClass* Class, UObject* Outer, const TCHAR* Path, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0);
UClass* StaticLoadClass(UClass* BaseClass, UObject* Outer, const TCHAR* Path);
template <typename T> T* LoadObject(UObject* Outer, const TCHAR* Path, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0)
{
	return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Path, Filename, LoadFlags));
}

struct FCoreUObjectDelegates
{
	// The asset loader: path in, object (of any class) or null out.
	static std::function<UObject*(const FString& Path)> LoadAssetHook;
	// Resolves a content class path ("/Game/X.X_C") to its class, loading it.
	static std::function<UClass*(const FString& Path)> LoadClassHook;
};

// Runs a full mark-and-sweep from the root set and the native referencers.
void CollectGarbage(EObjectFlags KeepFlags = RF_NoFlags, bool bPerformFullPurge = true);
int32 GetNumObjects();

// Logs config sections named after a class path that names no class.
void ValidateConfigClassSections();

template <typename T> T* GetMutableDefault() { return static_cast<T*>(T::StaticClass()->GetDefaultObject()); }
template <typename T> const T* GetDefault() { return static_cast<const T*>(T::StaticClass()->GetDefaultObject()); }
template <typename T> const T* GetDefault(UClass* Class) { return static_cast<const T*>(Class->GetDefaultObject()); }

template <typename To> To* Cast(UObject* Obj) { return Obj && Obj->IsA(To::StaticClass()) ? static_cast<To*>(Obj) : nullptr; }
template <typename To> const To* Cast(const UObject* Obj) { return Obj && Obj->IsA(To::StaticClass()) ? static_cast<const To*>(Obj) : nullptr; }
template <typename To, typename From> To* Cast(const TObjectPtr<From>& Obj) { return Cast<To>(static_cast<UObject*>(Obj.Get())); }
template <typename To> To* CastChecked(UObject* Obj) { To* R = Cast<To>(Obj); check(R || !Obj); return R; }
template <typename To> To* ExactCast(UObject* Obj) { return Obj && Obj->GetClass() == To::StaticClass() ? static_cast<To*>(Obj) : nullptr; }

// Visits every live object of a class (and its subclasses).
void ForEachObjectOfClass(UClass* Class, const std::function<void(UObject*)>& Fn, bool bIncludeDerived = true);
void ForEachObjectWithOuter(const UObject* Outer, const std::function<void(UObject*)>& Fn, bool bIncludeNested = true);
