/*
 * Implements the runtime descriptions of structs, classes, functions and enums, the registry that
 * finds them by name, and the helpers that build them for native code. The helpers fill in a
 * description and add classes, structs and enums to FTypeRegistry; properties and functions are
 * attached afterwards, and FinishFunction belongs after a function's last parameter. Member
 * lookups walk from the most derived type up through SuperStruct. Registry lists are searched in
 * registration order, and the first match wins.
 */
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/Reflection.h"
#include "UObject/Property.h"
#include <algorithm>
#include <cstdlib>

DEFINE_LOG_CATEGORY_STATIC(LogClass, Log, All);

UStruct::~UStruct()
{
	for (FProperty* P : OwnProperties) delete P;
}

bool UStruct::IsChildOf(const UStruct* Base) const
{
	// The walk starts at this, so a type counts as a child of itself; a null Base gives false.
	for (const UStruct* S = this; S; S = S->SuperStruct)
		if (S == Base) return true;
	return false;
}

TArray<FProperty*> UStruct::GetAllProperties() const
{
	TArray<FProperty*> Out;
	// Base properties come first, so the list runs from the root ancestor down to this type. It is
	// built anew on each call.
	if (SuperStruct) Out = SuperStruct->GetAllProperties();
	Out.Append(OwnProperties);
	return Out;
}

FProperty* UStruct::FindPropertyByName(FName PropName) const
{
	for (const UStruct* S = this; S; S = S->SuperStruct)
		for (FProperty* P : S->OwnProperties)
			if (P->Name == PropName) return P;
	return nullptr;
}

void UStruct::AddProperty(FProperty* Prop)
{
	// Owner records the declaring type; InitPropertiesFromDefaults later uses it to tell whether a
	// class has the property.
	Prop->Owner = this;
	OwnProperties.Add(Prop);
}

bool UScriptStruct::CompareScriptStruct(const void* A, const void* B) const
{
	if (Ops.Identical) return Ops.Identical(A, B);
	return ReflectionDetail::CompareByProperties(this, A, B);
}

bool ReflectionDetail::CompareByProperties(const UStruct* Struct, const void* A, const void* B)
{
	for (FProperty* P : Struct->GetAllProperties())
		if (!P->Identical(P->ContainerPtrToValuePtr(A), P->ContainerPtrToValuePtr(B))) return false;
	return true;
}

FProperty* UFunction::GetReturnProperty() const
{
	for (FProperty* P : GetOwnProperties())
		if (P->HasAnyPropertyFlags(CPF_ReturnParm)) return P;
	return nullptr;
}

void* UFunction::AllocateParms() const
{
	// A function without parameters still gets one byte, so there is a real block for DestroyParms
	// to release. The alignment is at least that of max_align_t: with MinAlignment 4 and a
	// max_align_t of 16, the block is aligned to 16.
	SIZE_T Size = std::max(ParmsSize, 1);
	SIZE_T Align = std::max<SIZE_T>((SIZE_T)MinAlignment, alignof(std::max_align_t));
	void* Mem = ::operator new(Size, std::align_val_t(Align));
	std::memset(Mem, 0, Size);
	for (FProperty* P : GetOwnProperties()) P->InitializeValue(P->ContainerPtrToValuePtr(Mem));
	return Mem;
}

void UFunction::DestroyParms(void* Parms) const
{
	if (!Parms) return;
	for (FProperty* P : GetOwnProperties()) P->DestroyValue(P->ContainerPtrToValuePtr(Parms));
	// Aligned delete must receive the alignment that AllocateParms passed to new, so both use the
	// same formula and MinAlignment must not change in between.
	SIZE_T Align = std::max<SIZE_T>((SIZE_T)MinAlignment, alignof(std::max_align_t));
	::operator delete(Parms, std::align_val_t(Align));
}

bool UFunction::IsSignatureCompatibleWith(const UFunction* Other) const
{
	if (!Other) return false;
	const auto& A = GetOwnProperties();
	const auto& B = Other->GetOwnProperties();
	if (A.Num() != B.Num()) return false;
	// Properties are compared in order by C++ type and offset, so that a block laid out for one
	// function fits the other. Names and flags are not compared.
	for (int32 I = 0; I < A.Num(); ++I)
		if (A[I]->GetCppTypeInfo() != B[I]->GetCppTypeInfo() || A[I]->Offset != B[I]->Offset) return false;
	return true;
}

FName UClass::GetConfigName() const
{
	for (const UClass* C = this; C; C = C->GetSuperClass())
		if (!C->ClassConfigName.IsNone()) return C->ClassConfigName;
	return NAME_None;
}

UClass* UClass::GetNativeClass()
{
	// For a content class this finds the nearest C++ ancestor, whose constructor and size
	// StaticConstructObject uses.
	for (UClass* C = this; C; C = C->GetSuperClass())
		if (C->IsNative()) return C;
	return nullptr;
}

void UClass::AddFunction(UFunction* Function)
{
	Function->OwnerClass = this;
	FuncMap.Add(Function->Name, Function);
	FunctionList.Add(Function);
}

UFunction* UClass::FindFunctionByName(FName FuncName, bool bIncludeSuper) const
{
	// The most derived override is found first. With bIncludeSuper false the step yields null,
	// which ends the search after this class.
	for (const UClass* C = this; C; C = bIncludeSuper ? C->GetSuperClass() : nullptr)
		if (UFunction* const* F = C->FuncMap.Find(FuncName)) return *F;
	return nullptr;
}

FName UEnum::GetNameByValue(int64 Value) const
{
	for (const auto& [N, V] : Names)
		if (V == Value) return N;
	return NAME_None;
}

FString UEnum::GetNameStringByValue(int64 Value) const
{
	FName N = GetNameByValue(Value);
	if (N.IsNone()) return FString();
	FString S = N.ToString();
	FString L, R;
	return S.Split("::", &L, &R) ? R : S;
}

int64 UEnum::GetValueByNameString(const FString& In) const
{
	FString Short = In.TrimStartAndEnd(), L, R;
	if (Short.Split("::", &L, &R))
	{
		// A qualifier has to name this enum: in EColor, EColor::Red is looked up as Red, while
		// EShape::Red fails at once.
		if (!L.Equals(GetName(), ESearchCase::IgnoreCase)) return INDEX_NONE;
		Short = R;
	}
	for (const auto& [N, V] : Names)
	{
		FString Full = N.ToString(), NL, NR;
		FString ShortName = Full.Split("::", &NL, &NR) ? NR : Full;
		if (ShortName.Equals(Short, ESearchCase::IgnoreCase)) return V;
	}
	return INDEX_NONE;
}

bool UEnum::IsValidEnumValue(int64 Value) const
{
	for (const auto& [N, V] : Names)
		if (V == Value) return true;
	return false;
}

// ---------------------------------------------------------------------------
// Registry

FTypeRegistry& FTypeRegistry::Get()
{
	// The registry is never deleted, so it can still be reached while static objects are destroyed
	// at exit.
	static FTypeRegistry* R = new FTypeRegistry;
	return *R;
}

void FTypeRegistry::RegisterClass(UClass* Class) { Classes.Add(Class); }
void FTypeRegistry::RegisterStruct(UScriptStruct* Struct) { Structs.Add(Struct); }
void FTypeRegistry::RegisterEnum(UEnum* Enum) { Enums.Add(Enum); }
void FTypeRegistry::RegisterDelegateSignature(UFunction* Signature) { Signatures.AddUnique(Signature); }
void FTypeRegistry::UnregisterClass(UClass* Class) { Classes.Remove(Class); }

namespace
{
template <typename T>
T* FindField(const TArray<T*>& List, const FString& PathOrName)
{
	// A path is split at its last dot: /Script/Engine.Actor gives package /Script/Engine and name
	// Actor. Text without a leading slash is a bare name and matches in any package.
	FString Path = PathOrName.TrimStartAndEnd().TrimQuotes();
	FString Pkg, Name = Path;
	if (Path.StartsWith("/")) Path.Split(".", &Pkg, &Name, ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	FName N(Name), P(Pkg);
	for (T* F : List)
		if (F->Name == N && (Pkg.IsEmpty() || F->Package == P)) return F;
	// Engine-style names with their prefix ("UMyClass", "FMyStruct", ...)
	if (Pkg.IsEmpty() && Name.Len() > 1)
	{
		// The exact name is tried first, so a real name is not cut short; then UMyClass is tried
		// as MyClass. Whatever the first character is, it is dropped.
		FName Stripped(Name.Mid(1));
		for (T* F : List)
			if (F->Name == Stripped) return F;
	}
	return nullptr;
}
}

UClass* FTypeRegistry::FindClass(const FString& PathOrName) const { return FindField(Classes, PathOrName); }
UScriptStruct* FTypeRegistry::FindStruct(const FString& PathOrName) const { return FindField(Structs, PathOrName); }
UEnum* FTypeRegistry::FindEnum(const FString& PathOrName) const { return FindField(Enums, PathOrName); }
UFunction* FTypeRegistry::FindDelegateSignature(const FString& PathOrName) const { return FindField(Signatures, PathOrName); }

TArray<UClass*> FTypeRegistry::GetClassesInPackage(FName Package) const
{
	TArray<UClass*> Out;
	for (UClass* C : Classes)
		if (C->Package == Package) Out.Add(C);
	return Out;
}

TArray<UClass*> FTypeRegistry::GetAllClasses() const { return Classes; }

TArray<UClass*> FTypeRegistry::GetDerivedClasses(const UClass* Base) const
{
	TArray<UClass*> Out;
	for (UClass* C : Classes)
		if (C != Base && C->IsChildOf(Base)) Out.Add(C);
	return Out;
}

// ---------------------------------------------------------------------------
// Registration helpers

namespace
{
FName ReflectedName(const char* CppName)
{
	// The engine's prefix letter (U, A, F) is not part of the reflected name.
	return FName(CppName[0] ? CppName + 1 : CppName);
}
}

UClass* ReflectionDetail::NewNativeClass(const char* Package, const char* CppName, UClass* Super, EClassFlags Flags,
                                         const char* ConfigName, UClass::FClassConstructor Ctor, SIZE_T Size, SIZE_T Align)
{
	UClass* C = new UClass;
	C->Name = ReflectedName(CppName);
	C->Package = FName(Package);
	C->SuperStruct = Super;
	C->ClassFlags = Flags | CLASS_Native | CLASS_Constructed | (Super ? (Super->ClassFlags & CLASS_Inherit) : CLASS_None);
	C->ClassConfigName = ConfigName ? FName(ConfigName) : NAME_None;
	C->ClassConstructor = Ctor;
	C->NativeSize = Size;
	// Raised to at least max_align_t because object allocation and the collector's aligned delete
	// both use this value; MinAlignment keeps the type's real alignment.
	C->NativeAlignment = std::max<SIZE_T>(Align, alignof(std::max_align_t));
	C->PropertiesSize = (int32)Size;
	C->MinAlignment = (int32)Align;
	FTypeRegistry::Get().RegisterClass(C);
	return C;
}

UScriptStruct* ReflectionDetail::NewNativeStruct(const char* Package, const char* CppName, UScriptStruct* Super, int32 Size, int32 Align,
                                                 const FStructOps& Ops)
{
	UScriptStruct* S = new UScriptStruct;
	// A leading F is dropped, so FHitResult becomes HitResult, while a name such as Vector stays
	// whole.
	S->Name = CppName[0] == 'F' ? ReflectedName(CppName) : FName(CppName);
	S->Package = FName(Package);
	S->SuperStruct = Super;
	S->PropertiesSize = Size;
	S->MinAlignment = Align;
	S->Ops = Ops;
	FTypeRegistry::Get().RegisterStruct(S);
	return S;
}

UEnum* ReflectionDetail::RegisterEnum(const char* Package, const char* EnumName, std::initializer_list<const char*> ValueNames)
{
	UEnum* E = new UEnum;
	E->Name = FName(EnumName);
	E->Package = FName(Package);
	int64 V = 0;
	// Values count up from 0 in list order: for EColor with Red and Green, EColor::Red is 0 and
	// EColor::Green is 1. Reordering the list changes the values.
	for (const char* N : ValueNames) E->Names.Add({FName(FString(EnumName) + "::" + N), V++});
	FTypeRegistry::Get().RegisterEnum(E);
	return E;
}

UFunction* ReflectionDetail::NewFunction(UClass* Class, const char* Name, EFunctionFlags Flags)
{
	UFunction* F = new UFunction;
	F->Name = FName(Name);
	F->FunctionFlags = Flags;
	if (!(Flags & (FUNC_Private | FUNC_Protected))) F->FunctionFlags |= FUNC_Public;
	if (Class)
	{
		F->Package = Class->Package;
		Class->AddFunction(F);
	}
	return F;
}

void ReflectionDetail::FinishFunction(UFunction* F, const FParamLayout& Layout)
{
	F->ParmsSize = Layout.Size;
	F->PropertiesSize = Layout.Size;
	F->MinAlignment = Layout.Align;
	F->ReturnValueOffset = Layout.ReturnOffset;
	// The return value is skipped, so a function that merely returns something is not marked as
	// having out parameters.
	for (FProperty* P : F->GetOwnProperties())
		if (P->HasAnyPropertyFlags(CPF_OutParm) && !P->HasAnyPropertyFlags(CPF_ReturnParm)) F->FunctionFlags |= FUNC_HasOutParms;
}

void ReflectionDetail::ParamNameCountMismatch(const char* Func)
{
	FDebug::AssertFailed("parameter names", __FILE__, __LINE__, "function %s: parameter name count differs from its arity", Func);
}

// ---------------------------------------------------------------------------
// The root classes

IMPLEMENT_UCLASS(UObject, "/Script/CoreUObject", CLASS_Abstract, "Engine")
{
}

// CLASS_None keeps packages creatable: CreatePackage goes through StaticConstructObject, which
// refuses abstract classes.
IMPLEMENT_UCLASS(UPackage, "/Script/CoreUObject", CLASS_None, nullptr)
{
}
