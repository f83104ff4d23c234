#pragma once
#include "UObject/UObjectGlobals.h"

// Finders for class constructors: load an asset (or a content class) once,
// keep it in the root set, and report a missing one.
namespace ConstructorHelpers
{
	namespace Detail
	{
		// False (logged) outside a constructor.
		bool CheckIfIsInConstructor(const TCHAR* ObjectToFind);
		// "Class'/Path/Pkg.Obj'" -> "/Path/Pkg.Obj"; false (logged) when malformed.
		bool StripObjectClass(FString& PathName, const TCHAR* ObjectToFind);
		// Appends ".<last segment>" (plus Suffix) when the path names no object.
		void CompleteObjectPath(FString& PathName, const TCHAR* Suffix = TEXT(""));
		UObject* FindOrLoadObject(const FString& PathName, UClass* Class, const TCHAR* ObjectToFind);
		UClass* FindOrLoadClass(const FString& PathName, UClass* BaseClass, const TCHAR* ClassToFind);
	}

	template <class T>
	struct FObjectFinder
	{
		T* Object = nullptr;

		explicit FObjectFinder(const TCHAR* ObjectToFind, uint32 InLoadFlags = 0)
		{
			if (!Detail::CheckIfIsInConstructor(ObjectToFind)) return;
			FString PathName(ObjectToFind);
			if (!Detail::StripObjectClass(PathName, ObjectToFind)) return;
			Detail::CompleteObjectPath(PathName);
			Object = static_cast<T*>(Detail::FindOrLoadObject(PathName, T::StaticClass(), ObjectToFind));
		}
		bool Succeeded() const { return Object != nullptr; }
	};

	template <class T>
	struct FObjectFinderOptional
	{
		explicit FObjectFinderOptional(const TCHAR* InObjectToFind) : ObjectToFind(InObjectToFind) {}
		T* Get()
		{
			if (!bSearched)
			{
				bSearched = true;
				FObjectFinder<T> Finder(ObjectToFind);
				Object = Finder.Object;
			}
			return Object;
		}
		bool Succeeded() { return Get() != nullptr; }

	private:
		const TCHAR* ObjectToFind;
		T* Object = nullptr;
		bool bSearched = false;
	};

	// "/Game/BP/BP_Thing" or "/Game/BP/BP_Thing.BP_Thing_C": a class deriving from T.
	template <class T>
	struct FClassFinder
	{
		UClass* Class = nullptr;

		explicit FClassFinder(const TCHAR* ClassToFind)
		{
			if (!Detail::CheckIfIsInConstructor(ClassToFind)) return;
			FString PathName(ClassToFind);
			if (!Detail::StripObjectClass(PathName, ClassToFind)) return;
			Class = Detail::FindOrLoadClass(PathName, T::StaticClass(), ClassToFind);
		}
		bool Succeeded() const { return Class != nullptr; }
	};
}
