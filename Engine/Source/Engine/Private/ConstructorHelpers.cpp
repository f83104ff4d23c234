/*
 * Supports finders that load objects and classes by path inside class constructors. The helpers
 * check that a constructor is running, strip and validate the written path, add a missing object
 * name, and load the result. Failures are logged and returned as false or null.
 */
#include "UObject/ConstructorHelpers.h"
#include "UObject/Property.h"

DEFINE_LOG_CATEGORY_STATIC(LogConstructorHelpers, Log, All);

bool ConstructorHelpers::Detail::CheckIfIsInConstructor(const TCHAR* ObjectToFind)
{
	if (FObjectInitializer::GetCurrent()) return true;
	UE_LOG(LogConstructorHelpers, Error, "A constructor finder for '%s' runs outside a class constructor; nothing is loaded",
	       ObjectToFind ? ObjectToFind : "");
	return false;
}

bool ConstructorHelpers::Detail::StripObjectClass(FString& PathName, const TCHAR* ObjectToFind)
{
	FString P = PathName.TrimStartAndEnd();
	int32 Quote;
	if (P.FindChar('\'', Quote))
	{
		// ClassName'/Path.Obj': one pair of quotes around the whole path.
		const FString Inner = P.Mid(Quote + 1);
		int32 Second;
		// Inner is the text after the first quote, so its only quote must come last and have text
		// before it. Texture2D'/Game/T.T' leaves /Game/T.T, while X'' and a second pair of quotes
		// are refused. The class name in front is dropped without being checked.
		if (!P.EndsWith("'") || !Inner.FindChar('\'', Second) || Second != Inner.Len() - 1 || Second == 0)
		{
			UE_LOG(LogConstructorHelpers, Error, "Malformed object path '%s': expected Class'/Path/Package.Object'", ObjectToFind);
			return false;
		}
		P = Inner.LeftChop(1);
	}
	if (!P.StartsWith("/") || P.Contains(" ") || P.EndsWith(".") || P.EndsWith("/"))
	{
		UE_LOG(LogConstructorHelpers, Error, "Malformed object path '%s': expected /Mount/Path/Package[.Object]", ObjectToFind);
		return false;
	}
	// Written only on success; a refused path leaves the caller's string as it was.
	PathName = P;
	return true;
}

void ConstructorHelpers::Detail::CompleteObjectPath(FString& PathName, const TCHAR* Suffix)
{
	if (PathName.Contains(".")) return;
	int32 Slash;
	PathName.FindLastChar('/', Slash);
	// /Game/Props/Chair becomes /Game/Props/Chair.Chair, or /Game/Props/Chair.Chair_C with the
	// suffix _C.
	PathName += "." + PathName.Mid(Slash + 1) + Suffix;
}

UObject* ConstructorHelpers::Detail::FindOrLoadObject(const FString& PathName, UClass* Class, const TCHAR* ObjectToFind)
{
	// Not while this very class's default object is being made (a finder in its own constructor).
	const FObjectInitializer* Init = FObjectInitializer::GetCurrent();
	if (!(Init && Init->Class == Class && (Init->Flags & RF_ClassDefaultObject))) Class->GetDefaultObject();
	UObject* O = StaticLoadObject(Class, nullptr, *PathName);
	if (!O)
	{
		UE_LOG(LogConstructorHelpers, Error, "CDO constructor (%s): failed to find %s", *Class->GetName(), ObjectToFind);
		return nullptr;
	}
	// Rooted so that garbage collection keeps the object even if nothing else refers to it.
	O->AddToRoot();
	return O;
}

UClass* ConstructorHelpers::Detail::FindOrLoadClass(const FString& InPathName, UClass* BaseClass, const TCHAR* ClassToFind)
{
	FString PathName = InPathName;
	CompleteObjectPath(PathName, TEXT("_C"));
	// CompleteObjectPath leaves a path with a dot alone, so /Game/A.A gets its _C here. Native
	// class paths under /Script/ have no such suffix.
	if (!PathName.EndsWith("_C") && !PathName.StartsWith("/Script/")) PathName += "_C";
	UClass* C = StaticLoadClass(BaseClass, nullptr, *PathName);
	if (!C) UE_LOG(LogConstructorHelpers, Error, "CDO constructor (%s): failed to find class %s", *BaseClass->GetName(), ClassToFind);
	return C;
}
