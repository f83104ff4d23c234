/*
 * Makes, names, finds and destroys the engine's objects. StaticConstructObject allocates memory
 * and pushes an FObjectInitializer, from which the UObject constructor takes its identity before
 * it enters the object array and the name hash; these two shared tables serve iteration and lookup
 * until the destructor leaves them. Class default objects are built on demand and supply property
 * values to new objects. CollectGarbage marks what can be reached from rooted objects, default
 * objects, kept flags and FGCObject holders, then destroys the rest, so a pointer reported neither
 * by reflection nor by AddReferencedObjects keeps nothing alive.
 */
#include "UObject/Object.h"
#include "UObject/Class.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/Reflection.h"
#include "UObject/UObjectArray.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/Property.h"
#include <new>
#include <unordered_map>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogUObject, Log, All);
DEFINE_LOG_CATEGORY_STATIC(LogGarbage, Log, All);

std::function<UObject*(const FString&)> FCoreUObjectDelegates::LoadAssetHook;
std::function<UClass*(const FString&)> FCoreUObjectDelegates::LoadClassHook;

// ---------------------------------------------------------------------------
// Object array and name lookup

FUObjectArray& FUObjectArray::Get()
{
	static FUObjectArray* A = new FUObjectArray; // outlives every static object
	return *A;
}

int32 FUObjectArray::Add(UObject* Obj)
{
	int32 Index;
	if (!FreeList.empty())
	{
		// A freed slot is reused before the array grows, so an index alone does not identify an
		// object; the serial tells successive occupants apart.
		Index = FreeList.back();
		FreeList.pop_back();
	}
	else
	{
		Index = (int32)Items.size();
		Items.push_back({});
	}
	FItem& I = Items[(size_t)Index];
	I.Object = Obj;
	// Add and Free each raise the serial, so an object that reuses a slot is two steps ahead of
	// the previous one, and a serial saved for the old object no longer matches.
	++I.Serial;
	++LiveCount;
	return Index;
}

void FUObjectArray::Free(int32 Index)
{
	FItem& I = Items[(size_t)Index];
	I.Object = nullptr;
	++I.Serial; // weak pointers to the freed object no longer resolve
	FreeList.push_back(Index);
	--LiveCount;
}

namespace
{
struct FNameHash
{
	// name comparison index -> objects of that name
	std::unordered_map<uint32, std::vector<UObject*>> ByName;
	void Add(UObject* O) { ByName[O->GetFName().GetComparisonIndex()].push_back(O); }
	void Remove(UObject* O)
	{
		auto It = ByName.find(O->GetFName().GetComparisonIndex());
		if (It == ByName.end()) return;
		auto& V = It->second;
		for (size_t I = 0; I < V.size(); ++I)
			if (V[I] == O) { V[I] = V.back(); V.pop_back(); break; }
	}
	UObject* Find(UObject* Outer, FName Name, bool bAnyOuter) const
	{
		auto It = ByName.find(Name.GetComparisonIndex());
		if (It == ByName.end()) return nullptr;
		for (UObject* O : It->second)
			if (bAnyOuter || O->GetOuter() == Outer) return O;
		return nullptr;
	}
	template <typename F> void ForEach(FName Name, F Fn) const
	{
		auto It = ByName.find(Name.GetComparisonIndex());
		if (It != ByName.end())
			for (UObject* O : It->second) Fn(O);
	}
};

FNameHash& NameHash()
{
	static FNameHash* H = new FNameHash;
	return *H;
}

// A stack rather than a single pointer, because a constructor may create further objects; the
// UObject constructor reads the top entry. It is per thread, so constructions on different threads
// do not mix.
thread_local std::vector<FObjectInitializer*> GInitializerStack;

std::vector<FGCObject*>& GCReferencers()
{
	static std::vector<FGCObject*>* V = new std::vector<FGCObject*>;
	return *V;
}
}

FObjectInitializer* FObjectInitializer::GetCurrent()
{
	return GInitializerStack.empty() ? nullptr : GInitializerStack.back();
}

// ---------------------------------------------------------------------------
// UObject

UObject::UObject()
{
	FObjectInitializer* Init = FObjectInitializer::GetCurrent();
	// The initializer must exist and still be unclaimed. Claiming it on the next line makes a
	// second UObject built under the same entry, such as a member object, fail here.
	checkf(Init && !Init->Object, "objects are made with NewObject, never constructed directly");
	Init->Object = this;
	NamePrivate = Init->Name;
	OuterPrivate = Init->Outer;
	ClassPrivate = Init->Class;
	FlagsPrivate = Init->Flags;
	InternalIndex = FUObjectArray::Get().Add(this);
	NameHash().Add(this);
}

UObject::~UObject()
{
	NameHash().Remove(this);
	if (InternalIndex >= 0) FUObjectArray::Get().Free(InternalIndex);
	InternalIndex = -1;
}

void UObject::InternalSetIdentity(FName InName, UObject* InOuter, UClass* InClass, EObjectFlags InFlags)
{
	// The hash is keyed by name, so the object has to leave under its old name and return under
	// the new one; changing NamePrivate first would leave a stale entry in the old bucket.
	NameHash().Remove(this);
	NamePrivate = InName;
	OuterPrivate = InOuter;
	ClassPrivate = InClass;
	FlagsPrivate = InFlags;
	NameHash().Add(this);
}

UPackage* UObject::GetPackage() const
{
	UObject* Top = GetOutermost();
	return Top && Top->IsA(UPackage::StaticClass()) ? static_cast<UPackage*>(Top) : nullptr;
}

UObject* UObject::GetOutermost() const
{
	const UObject* O = this;
	while (O->GetOuter()) O = O->GetOuter();
	return const_cast<UObject*>(O);
}

FString UObject::GetPathName(const UObject* StopOuter) const
{
	if (this == StopOuter) return "None";
	const UObject* Outer = GetOuter();
	if (!Outer || Outer == StopOuter) return GetName();
	FString Result = Outer->GetPathName(StopOuter);
	// ':' separates the first sub-object level below a package's top-level object.
	bool bSubObject = Outer->GetOuter() && Outer->GetOuter()->IsA(UPackage::StaticClass()) && !Outer->IsA(UPackage::StaticClass());
	// An object Level inside Map in package /Game/Map gets the path /Game/Map.Map:Level. An object
	// Door inside Level adds .Door, because the outer of its outer is not a package.
	Result += bSubObject ? ":" : ".";
	Result += GetName();
	return Result;
}

FString UObject::GetFullName() const
{
	return (ClassPrivate ? ClassPrivate->GetName() : FString("None")) + " " + GetPathName();
}

bool UObject::IsA(const UClass* SomeBase) const
{
	return ClassPrivate && SomeBase && ClassPrivate->IsChildOf(SomeBase);
}

bool UObject::IsIn(const UObject* SomeOuter) const
{
	for (const UObject* O = GetOuter(); O; O = O->GetOuter())
		if (O == SomeOuter) return true;
	return false;
}

void UObject::MarkAsGarbage()
{
	// The request is ignored for a rooted object; it must leave the root set first.
	if (!IsRooted()) SetFlags(RF_MirroredGarbage);
}

void UObject::ClearGarbage() { ClearFlags(RF_MirroredGarbage); }
void UObject::AddToRoot() { bRooted = true; }
void UObject::RemoveFromRoot() { bRooted = false; }

void UObject::BeginDestroy() { SetFlags(RF_BeginDestroyed); }

bool UObject::ConditionalBeginDestroy()
{
	// The flag is set before the virtual call, so BeginDestroy runs once from here even if an
	// override or a later collection comes back to this method.
	if (HasAnyFlags(RF_BeginDestroyed)) return false;
	SetFlags(RF_BeginDestroyed);
	BeginDestroy();
	return true;
}

UWorld* UObject::GetWorld() const
{
	return GetOuter() ? GetOuter()->GetWorld() : nullptr;
}

UFunction* UObject::FindFunction(FName Name) const
{
	return ClassPrivate ? ClassPrivate->FindFunctionByName(Name) : nullptr;
}

UFunction* UObject::FindFunctionChecked(FName Name) const
{
	UFunction* F = FindFunction(Name);
	checkf(F, "function %s not found on %s", *Name.ToString(), *GetName());
	return F;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	if (!Function || HasAnyFlags(RF_BeginDestroyed)) return;
	if (Function->ScriptBody) Function->ScriptBody(this, Parms);
	else if (Function->NativeFunc) Function->NativeFunc(this, Parms);
}

bool UObject::CallFunctionByName(FName Name)
{
	UFunction* F = FindFunction(Name);
	if (!F || !(F->NativeFunc || F->ScriptBody)) return false;
	// The function runs with initial parameter values, and any return or out values are destroyed
	// with the block, so the caller gets none of them.
	void* Parms = F->AllocateParms();
	ProcessEvent(F, Parms);
	F->DestroyParms(Parms);
	return true;
}

// ---------------------------------------------------------------------------
// Construction

UPackage* GetTransientPackage()
{
	static UPackage* P = [] {
		UPackage* Pkg = CreatePackage("/Engine/Transient");
		Pkg->AddToRoot();
		return Pkg;
	}();
	return P;
}

UPackage* CreatePackage(const TCHAR* PackageName)
{
	FName Name(PackageName);
	if (UObject* Existing = StaticFindObjectFast(UPackage::StaticClass(), nullptr, Name))
		return static_cast<UPackage*>(Existing);
	return static_cast<UPackage*>(StaticConstructObject(UPackage::StaticClass(), nullptr, Name, RF_Public));
}

FName MakeUniqueObjectName(UObject* Outer, UClass* Class, FName BaseName)
{
	static TMap<FName, int32> Counters;
	FString Base = BaseName.IsNone() ? (Class ? Class->GetName() : FString("Object")) : BaseName.ToString();
	// The counter belongs to the base name, not to the outer, and just goes up: Door_0 in one
	// outer is followed by Door_1 in another. The loop skips names already taken in Outer.
	int32& N = Counters.FindOrAdd(FName(Base));
	for (;;)
	{
		FName Candidate(Base + "_" + FString::FromInt(N++));
		if (!StaticFindObjectFast(nullptr, Outer, Candidate)) return Candidate;
	}
}

namespace
{
bool IsInstancedValue(const FProperty* P, const void* Value, const UObject* Template)
{
	if (const FObjectProperty* OP = CastField<FObjectProperty>(P))
	{
		UObject* V = OP->GetObjectPropertyValue(Value);
		// Either the flag or the value decides. A pointer to something nested inside Template
		// belongs to the defaults, and copying it would make both objects share one sub-object.
		return OP->HasAnyPropertyFlags(CPF_InstancedReference) || (V && V->IsIn(Template));
	}
	return false;
}

// A new object takes its class's defaults: all reflected values for content
// classes, the configured values for native ones.
void InitPropertiesFromDefaults(UObject* Obj, UClass* Class, UObject* Defaults, bool bAllProperties)
{
	if (!Defaults || Defaults == Obj) return;
	UClass* DefClass = Defaults->GetClass();
	for (FProperty* P : DefClass->GetAllProperties())
	{
		if (!Class->IsChildOf(static_cast<UClass*>(P->Owner))) continue;
		if (!bAllProperties && !P->HasAnyPropertyFlags(CPF_Config)) continue;
		const void* Src = P->ContainerPtrToValuePtr(static_cast<const void*>(Defaults));
		if (IsInstancedValue(P, Src, Defaults)) continue;
		P->CopyValue(P->ContainerPtrToValuePtr(static_cast<void*>(Obj)), Src);
	}
}
}

UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags)
{
	if (!Class)
	{
		UE_LOG(LogUObject, Error, "NewObject without a class");
		return nullptr;
	}
	const bool bCDO = (Flags & RF_ClassDefaultObject) != RF_NoFlags;
	// An abstract class may still have a default object, so that one case passes.
	if (Class->HasAnyClassFlags(CLASS_Abstract) && !bCDO)
	{
		UE_LOG(LogUObject, Error, "Cannot create an object of the abstract class %s", *Class->GetName());
		return nullptr;
	}
	UClass* Native = Class->GetNativeClass();
	if (!Native || !Native->ClassConstructor)
	{
		UE_LOG(LogUObject, Error, "Class %s has no native constructor", *Class->GetName());
		return nullptr;
	}
	if (Name.IsNone()) Name = MakeUniqueObjectName(Outer, Class);
	else if (StaticFindObjectFast(nullptr, Outer, Name))
	{
		// The search above ignores the class, so an object of another class in the same outer also
		// occupies the name. A second Door becomes Door_0, or the next free number.
		FName Unique = MakeUniqueObjectName(Outer, Class, Name);
		UE_LOG(LogUObject, Warning, "An object named %s already exists in %s; naming the new one %s", *Name.ToString(),
		       Outer ? *Outer->GetPathName() : "None", *Unique.ToString());
		Name = Unique;
	}

	// Size, alignment and constructor come from the native ancestor while Init.Class stays the
	// requested class, so a content object has the ancestor's C++ type but reports its own class.
	void* Memory = ::operator new(Native->NativeSize, std::align_val_t(Native->NativeAlignment));
	FObjectInitializer Init;
	Init.Class = Class;
	Init.Outer = Outer;
	Init.Name = Name;
	Init.Flags = Flags;
	GInitializerStack.push_back(&Init);
	Native->ClassConstructor(Memory);
	GInitializerStack.pop_back();
	UObject* Obj = Init.Object;
	// The collector frees memory through the UObject address, so it must equal the allocated
	// address.
	checkf(Obj == Memory, "the object base must come first in %s", *Class->GetName());

	// Native classes take only configured values from their defaults, so only
	// configured or content classes need their default object here.
	if (!bCDO && (!Class->IsNative() || Class->HasAnyClassFlags(CLASS_Config)))
	{
		UObject* Defaults = Class->GetDefaultObject();
		InitPropertiesFromDefaults(Obj, Class, Defaults, !Class->IsNative());
	}
	// An ordinary object has its defaults by now. For a default object, GetDefaultObject applies
	// inherited values, content defaults and config after this call.
	Obj->PostInitProperties();
	return Obj;
}

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded)
{
	// While the default object is under construction, a nested request gets null instead of
	// starting a second construction.
	if (ClassDefaultObject || !bCreateIfNeeded || bConstructingDefaultObject) return ClassDefaultObject;
	// A class whose C++ type cannot be constructed (pure virtual functions) has no default object.
	UClass* Native = GetNativeClass();
	if (!Native || !Native->ClassConstructor) return nullptr;
	bConstructingDefaultObject = true;
	UClass* SuperC = GetSuperClass();
	UObject* SuperDefaults = SuperC ? SuperC->GetDefaultObject() : nullptr;
	UPackage* Pkg = CreatePackage(*Package.ToString());
	Pkg->AddToRoot();
	UObject* CDO = StaticConstructObject(this, Pkg, FName("Default__" + GetName()), RF_ClassDefaultObject | RF_ArchetypeObject | RF_Public);
	bConstructingDefaultObject = false;
	if (!CDO) return nullptr;
	CDO->AddToRoot();
	ClassDefaultObject = CDO;
	// Later steps win: parent values first, then the content class's own defaults, then the
	// configured values from LoadConfig.
	if (!IsNative())
	{
		InitPropertiesFromDefaults(CDO, this, SuperDefaults, true);
		if (ApplyContentDefaults) ApplyContentDefaults(CDO);
	}
	if (HasAnyClassFlags(CLASS_Config)) CDO->LoadConfig();
	return CDO;
}

// ---------------------------------------------------------------------------
// Finding and loading

UObject* StaticFindObjectFast(UClass* Class, UObject* Outer, FName Name)
{
	UObject* Found = nullptr;
	NameHash().ForEach(Name, [&](UObject* O) {
		// A null Outer matches just objects that have none; it does not mean any outer.
		if (!Found && O->GetOuter() == Outer && (!Class || O->IsA(Class))) Found = O;
	});
	return Found;
}

namespace
{
FString StripClassWrapper(const FString& Path)
{
	// Class'/Path.Obj' -> /Path.Obj
	int32 Quote;
	FString P = Path.TrimStartAndEnd().TrimQuotes();
	// In the example above the first quote is at index 5 of 16 characters, so Mid(6, 9) takes what
	// lies between the quotes.
	if (P.FindChar('\'', Quote) && P.EndsWith("'"))
		return P.Mid(Quote + 1, P.Len() - Quote - 2);
	return P;
}
}

UObject* StaticFindObject(UClass* Class, UObject* Outer, const TCHAR* NameOrPath, bool bExactClass)
{
	FString Path = StripClassWrapper(NameOrPath ? FString(NameOrPath) : FString());
	if (Path.IsEmpty() || Path.Equals("None", ESearchCase::IgnoreCase)) return nullptr;
	auto ClassOk = [&](UObject* O) { return !Class || (bExactClass ? O->GetClass() == Class : O->IsA(Class)); };
	if (Outer)
	{
		UObject* O = StaticFindObjectFast(nullptr, Outer, FName(Path));
		return O && ClassOk(O) ? O : nullptr;
	}
	if (!Path.StartsWith("/"))
	{
		// A bare name: any object of that name and class.
		UObject* Found = nullptr;
		NameHash().ForEach(FName(Path), [&](UObject* O) { if (!Found && ClassOk(O)) Found = O; });
		return Found;
	}
	// "/Pkg/Name.Obj:Sub.Sub"
	FString PkgName = Path, Rest;
	int32 Dot = Path.Find(".", ESearchCase::CaseSensitive);
	int32 Colon = Path.Find(":", ESearchCase::CaseSensitive);
	// The earlier of dot and colon ends the package name: /Game/Map.Map:Level gives /Game/Map and
	// Map:Level, which is then followed as Map and Level. A path with neither names the package
	// itself.
	int32 Cut = Dot == INDEX_NONE ? Colon : (Colon == INDEX_NONE ? Dot : std::min(Dot, Colon));
	if (Cut != INDEX_NONE)
	{
		PkgName = Path.Left(Cut);
		Rest = Path.Mid(Cut + 1);
	}
	UObject* Current = StaticFindObjectFast(UPackage::StaticClass(), nullptr, FName(PkgName));
	if (!Current) return nullptr;
	Rest.ReplaceInline(":", ".");
	TArray<FString> Parts;
	Rest.ParseIntoArray(Parts, ".", true);
	for (const FString& Part : Parts)
	{
		Current = StaticFindObjectFast(nullptr, Current, FName(Part));
		if (!Current) return nullptr;
	}
	return ClassOk(Current) ? Current : nullptr;
}

UObject* StaticLoadObject(UClass* Class, UObject* Outer, const TCHAR* Path, const TCHAR*, uint32)
{
	FString Clean = StripClassWrapper(Path ? FString(Path) : FString());
	if (Clean.IsEmpty()) return nullptr;
	// Searched without a class, so that an object of the wrong type is reported as such below
	// rather than as missing. The load hook is asked just when nothing is in memory and no outer
	// was given.
	UObject* Obj = StaticFindObject(nullptr, Outer, *Clean);
	if (!Obj && !Outer && FCoreUObjectDelegates::LoadAssetHook) Obj = FCoreUObjectDelegates::LoadAssetHook(Clean);
	if (!Obj)
	{
		UE_LOG(LogUObject, Warning, "Failed to find object '%s'", *Clean);
		return nullptr;
	}
	if (Class && !Obj->IsA(Class))
	{
		UE_LOG(LogUObject, Warning, "Object '%s' is a %s, not a %s", *Clean, *Obj->GetClass()->GetName(), *Class->GetName());
		return nullptr;
	}
	return Obj;
}

UClass* StaticLoadClass(UClass* BaseClass, UObject*, const TCHAR* Path)
{
	UClass* C = PropertyText::ResolveClassPath(Path ? FString(Path) : FString());
	if (C && BaseClass && !C->IsChildOf(BaseClass))
	{
		UE_LOG(LogUObject, Warning, "Class '%s' is not a %s", Path, *BaseClass->GetName());
		return nullptr;
	}
	return C;
}

void ForEachObjectOfClass(UClass* Class, const std::function<void(UObject*)>& Fn, bool bIncludeDerived)
{
	FUObjectArray& A = FUObjectArray::Get();
	// The loop goes by index and reads Num each time, so Fn may create objects while it runs;
	// whether a new one is visited depends on the slot it gets.
	for (int32 I = 0; I < A.Num(); ++I)
	{
		UObject* O = A.GetObjectAt(I);
		if (O && (bIncludeDerived ? O->IsA(Class) : O->GetClass() == Class) && !O->HasAnyFlags(RF_BeginDestroyed)) Fn(O);
	}
}

void ForEachObjectWithOuter(const UObject* Outer, const std::function<void(UObject*)>& Fn, bool bIncludeNested)
{
	FUObjectArray& A = FUObjectArray::Get();
	for (int32 I = 0; I < A.Num(); ++I)
	{
		UObject* O = A.GetObjectAt(I);
		if (O && (bIncludeNested ? O->IsIn(Outer) : O->GetOuter() == Outer)) Fn(O);
	}
}

int32 GetNumObjects() { return FUObjectArray::Get().NumLive(); }

// ---------------------------------------------------------------------------
// Garbage collection

FGCObject::FGCObject() { GCReferencers().push_back(this); }
FGCObject::FGCObject(const FGCObject&) { GCReferencers().push_back(this); }
FGCObject::~FGCObject()
{
	auto& V = GCReferencers();
	for (size_t I = 0; I < V.size(); ++I)
		if (V[I] == this) { V.erase(V.begin() + (ptrdiff_t)I); break; }
}

struct FGarbageCollector : FReferenceCollector
{
	// Marked objects whose references are still to be followed. An explicit stack keeps long
	// reference chains from using up the call stack.
	std::vector<UObject*> Stack;

	void Mark(UObject* O)
	{
		if (O && !O->bMarked)
		{
			O->bMarked = true;
			Stack.push_back(O);
		}
	}
	void HandleObjectReference(UObject*& O) override
	{
		if (!O) return;
		if (O->IsGarbage() && !O->IsRooted())
		{
			O = nullptr; // references to garbage are cleared
			return;
		}
		Mark(O);
	}
	void Run(EObjectFlags KeepFlags)
	{
		FUObjectArray& A = FUObjectArray::Get();
		for (int32 I = 0; I < A.Num(); ++I)
			if (UObject* O = A.GetObjectAt(I)) O->bMarked = false;
		for (int32 I = 0; I < A.Num(); ++I)
		{
			UObject* O = A.GetObjectAt(I);
			if (!O) continue;
			// Rooted and default objects are kept even when flagged as garbage; KeepFlags alone
			// does not protect a garbage object.
			if (O->IsRooted() || O->HasAnyFlags(RF_ClassDefaultObject) ||
			    (KeepFlags != RF_NoFlags && O->HasAnyFlags(KeepFlags) && !O->IsGarbage()))
				Mark(O);
		}
		// The loop runs over a copy because AddReferencedObjects may create an FGCObject, which
		// would change the list during iteration.
		for (FGCObject* R : std::vector<FGCObject*>(GCReferencers())) R->AddReferencedObjects(*this);
		while (!Stack.empty())
		{
			UObject* O = Stack.back();
			Stack.pop_back();
			// An object keeps its outer alive, but an outer does not keep its inner objects unless
			// something refers to them.
			Mark(O->GetOuter());
			if (UClass* C = O->GetClass())
				for (FProperty* P : C->GetAllProperties())
					if (P->ContainsObjectReference()) P->AddReferencedObjects(P->ContainerPtrToValuePtr(static_cast<void*>(O)), *this);
			O->AddReferencedObjects(*this);
		}
		std::vector<UObject*> Dead;
		for (int32 I = 0; I < A.Num(); ++I)
		{
			UObject* O = A.GetObjectAt(I);
			if (O && !O->bMarked) { O->bUnreachable = true; Dead.push_back(O); }
		}
		// Teardown goes in separate passes, so destruction has begun for all dead objects before
		// the first FinishDestroy, and no memory is freed while another dead object's hooks may
		// still look at it.
		for (UObject* O : Dead) O->ConditionalBeginDestroy();
		for (UObject* O : Dead)
		{
			O->SetFlags(RF_FinishDestroyed);
			O->FinishDestroy();
		}
		for (UObject* O : Dead)
		{
			// The alignment is read before the destructor runs, while the class pointer is still
			// valid, and must match the one StaticConstructObject allocated with.
			UClass* Native = O->GetClass()->GetNativeClass();
			SIZE_T Align = Native ? Native->NativeAlignment : alignof(std::max_align_t);
			O->~UObject();
			::operator delete(static_cast<void*>(O), std::align_val_t(Align));
		}
		if (!Dead.empty()) UE_LOG(LogGarbage, Verbose, "Collected %d objects", (int32)Dead.size());
	}
};

void CollectGarbage(EObjectFlags KeepFlags, bool)
{
	FGarbageCollector GC;
	GC.Run(KeepFlags);
}
