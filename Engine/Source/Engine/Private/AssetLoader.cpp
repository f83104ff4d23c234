/*
 * Loads assets and content classes from descriptor files on demand. Both entry points clean the
 * path, answer from memory where possible, refuse a package already in progress, then read the
 * descriptor and pass it to FinishDescriptor. That either builds a content class or makes the
 * objects of the file, imports their properties and runs PostLoad. RegisterHooks installs both
 * entry points as the core object layer's loading hooks. A shared set of package names exposes
 * cycles between nested loads.
 */
#include "Engine/AssetLoader.h"
#include "AssetDescriptor.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "Engine/ContentClass.h"
#include "EngineTrace.h"
#include "Misc/PackageName.h"
#include "PropertyImport.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/Property.h"

DEFINE_LOG_CATEGORY_STATIC(LogAssetLoader, Log, All);

using FJson = nlohmann::ordered_json;

namespace
{
// Shared by nested loads and not locked here, so loads have to stay on one thread.
TSet<FName>& PackagesInProgress()
{
	static TSet<FName> S;
	return S;
}

FString CleanObjectPath(const FString& In)
{
	FString P = In.TrimStartAndEnd().TrimQuotes();
	int32 Quote;
	// Class'/Game/A.A' has 16 characters with its first quote at 5, so Mid takes 16 - 5 - 2 = 9
	// characters from position 6: /Game/A.A.
	if (P.FindChar('\'', Quote) && P.EndsWith("'")) P = P.Mid(Quote + 1, P.Len() - Quote - 2);
	return P;
}

void TraceLoaded(const FString& Path, const FString& ClassPath, bool bOk)
{
	FEngineTrace::Event("AssetLoaded", {{"path", Path.ToStdString()}, {"class", ClassPath.ToStdString()}, {"ok", bOk}});
}

// Marks a package for as long as the guard lives. The destructor removes the mark, so no return
// path of FinishDescriptor can leave it behind.
struct FInProgress
{
	FName Package;
	explicit FInProgress(FName P) : Package(P) { PackagesInProgress().Add(P); }
	~FInProgress() { PackagesInProgress().Remove(Package); }
};

// An object of the file: found again when the package is loaded a second time
// (objects of a collected asset may survive through references), else made.
UObject* FindOrCreate(UObject* Outer, UClass* Class, FName Name)
{
	// Searched without a class filter, so an object of another class under this name is noticed
	// too.
	if (UObject* Existing = StaticFindObjectFast(nullptr, Outer, Name))
	{
		if (Existing->GetClass() == Class) return Existing;
		UE_LOG(LogAssetLoader, Warning, "%s exists as a %s; making the %s under another name", *Existing->GetPathName(),
		       *Existing->GetClass()->GetName(), *Class->GetName());
	}
	return StaticConstructObject(Class, Outer, Name, RF_Public | RF_WasLoaded);
}
}

// Optional source of objects, asked by LoadAsset after memory and before any file.
std::function<UObject*(const FString&)> FAssetLoader::CodePackageHook;

void FAssetLoader::RegisterHooks()
{
	FCoreUObjectDelegates::LoadAssetHook = [](const FString& Path) { return FAssetLoader::LoadAsset(Path); };
	FCoreUObjectDelegates::LoadClassHook = [](const FString& Path) { return FAssetLoader::LoadContentClass(Path); };
}

void FAssetLoader::Startup()
{
	// Mount points come first, because package names cannot be mapped to files without them.
	FPackageName::RegisterDefaultMountPoints();
	RegisterHooks();
	IAssetRegistry::Get().SearchAllAssets(true);
}

bool FAssetLoader::IsPackageBeingLoaded(FName PackageName)
{
	return PackagesInProgress().Contains(PackageName);
}

bool FAssetLoader::ResolvePackageFile(const FString& PackageName, FString& OutFilename)
{
	if (FPackageName::TryConvertLongPackageNameToFilename(PackageName, OutFilename, FPackageName::GetAssetPackageExtension())) return true;
	// Only failure is traced here; a load that goes on is traced by FinishDescriptor. The package
	// /Game/A is traced as /Game/A.A.
	TraceLoaded(PackageName + "." + FPackageName::GetShortName(PackageName), FString(), false);
	return false;
}

UObject* FAssetLoader::LoadAsset(const FString& InPath)
{
	const FString Path = CleanObjectPath(InPath);
	// "None" is the text form of an empty reference, so it returns null without an error.
	if (Path.IsEmpty() || Path.Equals("None", ESearchCase::IgnoreCase)) return nullptr;
	// A bare package path names the package itself, as object paths do.
	const FString Package = FPackageName::ObjectPathToPackageName(Path);
	const FString& ObjectPath = Path;
	if (UObject* O = StaticFindObject(nullptr, nullptr, *ObjectPath)) return O;
	if (CodePackageHook)
		if (UObject* O = CodePackageHook(ObjectPath)) return O;
	// References to objects already made were answered by the memory lookup above. What reaches
	// this point in a package under load does not exist yet, and reading the file again would
	// recurse.
	if (IsPackageBeingLoaded(FName(Package)))
	{
		UE_LOG(LogAssetLoader, Error, "%s refers to itself before it is made (a cycle through %s)", *ObjectPath, *Package);
		return nullptr;
	}
	// A package that is loaded is not read again for an object it does not
	// have: that would run PostLoad a second time on the objects it has.
	const FString ShortName = FPackageName::GetShortName(Package);
	if (UObject* Loaded = StaticFindObjectFast(UPackage::StaticClass(), nullptr, FName(Package)))
	{
		if (FTypeRegistry::Get().FindClass(Package + "." + ShortName + "_C"))
		{
			UE_LOG(LogAssetLoader, Error, "%s is in the content class package %s: load the class %s.%s_C", *ObjectPath, *Package, *Package, *ShortName);
			return nullptr;
		}
		// The main object is tested as well as the flag: a package can outlast its collected
		// asset, and then the file has to be read again.
		if (static_cast<UPackage*>(Loaded)->bIsFullyLoaded && StaticFindObjectFast(nullptr, Loaded, FName(ShortName)))
		{
			UE_LOG(LogAssetLoader, Error, "The asset %s has no object %s", *Package, *FPackageName::ObjectPathToObjectName(ObjectPath));
			return nullptr;
		}
	}
	FString File;
	if (!ResolvePackageFile(Package, File)) return nullptr;
	if (!FinishDescriptor(FAssetDescriptor::Read(Package, File))) return nullptr;
	// A finished load does not prove that the requested object exists, since the path may name one
	// the file does not list.
	UObject* O = StaticFindObject(nullptr, nullptr, *ObjectPath);
	if (!O)
	{
		if (FTypeRegistry::Get().FindClass(ObjectPath))
			UE_LOG(LogAssetLoader, Error, "%s is a content class: load it as a class", *ObjectPath);
		else UE_LOG(LogAssetLoader, Error, "The asset %s has no object %s", *Package, *FPackageName::ObjectPathToObjectName(ObjectPath));
	}
	return O;
}

UClass* FAssetLoader::LoadContentClass(const FString& InPath)
{
	const FString Path = CleanObjectPath(InPath);
	// Class paths must be full; a short name returns null without a log entry.
	if (!Path.StartsWith("/")) return nullptr;
	if (UClass* C = FTypeRegistry::Get().FindClass(Path)) return C;
	const FString Package = FPackageName::ObjectPathToPackageName(Path);
	if (IsPackageBeingLoaded(FName(Package)))
	{
		UE_LOG(LogAssetLoader, Error, "The content class %s refers to itself while it is built", *Path);
		return nullptr;
	}
	FString File;
	if (!ResolvePackageFile(Package, File)) return nullptr;
	FAssetDescriptor D = FAssetDescriptor::Read(Package, File);
	// A descriptor that failed to read passes this test on purpose, so that FinishDescriptor logs
	// and traces its error.
	if (D.IsValid() && !D.IsContentClass())
	{
		UE_LOG(LogAssetLoader, Error, "%s: %s is not a content class (Class is %s)", *File, *Path, *D.GetClassText());
		return nullptr;
	}
	if (!FinishDescriptor(D)) return nullptr;
	// The build can succeed without giving the class asked for, since the name follows the asset:
	// /Game/A yields /Game/A.A_C.
	UClass* C = FTypeRegistry::Get().FindClass(Path);
	if (!C) UE_LOG(LogAssetLoader, Error, "%s: no class %s (a content class is named <Asset>_C)", *File, *Path);
	return C;
}

bool FAssetLoader::FinishDescriptor(const FAssetDescriptor& D)
{
	const FString ShortName = FPackageName::GetShortName(D.PackageName);
	const FString MainPath = D.PackageName + "." + ShortName;
	if (!D.IsValid())
	{
		UE_LOG(LogAssetLoader, Error, "Cannot load %s: %s", *D.PackageName, *D.Error);
		TraceLoaded(MainPath, FString(), false);
		return false;
	}
	// Until this function returns, a request for this package that misses memory is reported as a
	// cycle.
	FInProgress Guard(FName(D.PackageName));
	if (D.IsContentClass())
	{
		UClass* C = FContentClass::Build(D);
		TraceLoaded(D.PackageName + "." + ShortName + "_C", "/Script/CoreUObject.Class", C != nullptr);
		return C != nullptr;
	}
	const FString ClassText = D.GetClassText();
	// Resolved before the package is created, so an unknown class leaves no empty package behind.
	UClass* Class = PropertyText::ResolveClassPath(ClassText);
	if (!Class)
	{
		UE_LOG(LogAssetLoader, Error, "%s: Class: no class '%s'; the asset is not loaded", *D.Filename, *ClassText);
		TraceLoaded(MainPath, ClassText, false);
		return false;
	}

	for (const auto& [K, V] : D.Json.items())
		if (K != "Class" && K != "Properties" && K != "Objects")
			UE_LOG(LogAssetLoader, Warning, "%s: unknown key \"%s\" ignored", *D.Filename, K.c_str());

	UPackage* Package = CreatePackage(*D.PackageName);
	// The main object takes the package's short name: /Game/A gets an object named A.
	UObject* Main = FindOrCreate(Package, Class, FName(ShortName));
	if (!Main)
	{
		UE_LOG(LogAssetLoader, Error, "%s: cannot make an object of class %s", *D.Filename, *Class->GetPathName());
		TraceLoaded(MainPath, Class->GetPathName(), false);
		return false;
	}

	// Every object first, so that properties can refer to any object of the file.
	struct FListed
	{
		UObject* Object;
		// Points into D.Json, which the caller keeps alive for the whole call. Null when the entry
		// has no properties.
		const FJson* Properties;
		FString Where;
	};
	TArray<FListed> Listed;
	TMap<FName, UObject*> ByName;
	// Entered first, so an Outer may name the main object and no listed object can take its name.
	ByName.Add(FName(ShortName), Main);
	auto ObjectsIt = D.Json.find("Objects");
	if (ObjectsIt != D.Json.end() && !ObjectsIt->is_array())
		UE_LOG(LogAssetLoader, Error, "%s: Objects: expected a list of objects; none made", *D.Filename);
	else if (ObjectsIt != D.Json.end())
	{
		int32 Index = 0;
		for (const FJson& O : *ObjectsIt)
		{
			// The index also advances for skipped entries, so messages give the real position in
			// the list.
			const FString Where = FString::Printf("Objects[%d]", Index++);
			auto Str = [&](const char* Key) {
				// An entry that is not an object, or a value that is missing or not a string,
				// reads as empty. For Name and Class the next check then skips the entry.
				auto It = O.is_object() ? O.find(Key) : O.end();
				return It != O.end() && It->is_string() ? FString(It->get<std::string>()) : FString();
			};
			const FString Name = Str("Name"), ObjClass = Str("Class"), OuterName = Str("Outer");
			if (Name.IsEmpty() || ObjClass.IsEmpty())
			{
				UE_LOG(LogAssetLoader, Error, "%s: %s: an object needs \"Name\" and \"Class\" strings; skipped", *D.Filename, *Where);
				continue;
			}
			// Names are unique across the file, even under different outers, because Outer refers
			// to them by name alone.
			if (ByName.Contains(FName(Name)))
			{
				UE_LOG(LogAssetLoader, Error, "%s: %s: the name %s is used twice; skipped", *D.Filename, *Where, *Name);
				continue;
			}
			// No Outer means the main object. A named outer must come earlier in the list, which
			// rules out cycles; if that outer was skipped, this entry is skipped as well.
			UObject* const* Outer = OuterName.IsEmpty() ? &Main : ByName.Find(FName(OuterName));
			if (!Outer)
			{
				UE_LOG(LogAssetLoader, Error, "%s: %s.Outer: no object %s listed before it; skipped", *D.Filename, *Where, *OuterName);
				continue;
			}
			UClass* C = PropertyText::ResolveClassPath(ObjClass);
			UObject* Obj = C ? FindOrCreate(*Outer, C, FName(Name)) : nullptr;
			if (!Obj)
			{
				UE_LOG(LogAssetLoader, Error, "%s: %s.Class: cannot make an object of class '%s'; skipped", *D.Filename, *Where, *ObjClass);
				continue;
			}
			ByName.Add(FName(Name), Obj);
			// O is an object here, since anything else gave an empty Name and was skipped.
			auto PIt = O.find("Properties");
			Listed.Add({Obj, PIt != O.end() ? &*PIt : nullptr, Where + ".Properties"});
		}
	}

	auto MainProps = D.Json.find("Properties");
	if (MainProps != D.Json.end()) PropertyImport::ApplyJsonProperties(Main, *MainProps, D.Filename, "Properties");
	for (const FListed& L : Listed)
		if (L.Properties) PropertyImport::ApplyJsonProperties(L.Object, *L.Properties, D.Filename, L.Where);

	// Sub-objects first: the main object's PostLoad may use them.
	for (const FListed& L : Listed) L.Object->PostLoad();
	Main->PostLoad();
	// Set after the last PostLoad. From now on LoadAsset reports a missing object as an error
	// instead of reading the file again, as long as the main object is in memory.
	Package->bIsFullyLoaded = true;
	TraceLoaded(Main->GetPathName(), Class->GetPathName(), true);
	// Skipped entries do not fail the load; they are logged and the rest of the asset is kept.
	return true;
}
