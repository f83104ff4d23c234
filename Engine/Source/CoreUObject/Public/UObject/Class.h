#pragma once
#include "UObject/Object.h"
#include <functional>
#include <memory>
#include <typeinfo>

class FProperty;
class UObject;

// Reflection records. They are plain objects owned by the type registry, not
// collected objects; each belongs to a package such as "/Script/quilvane".
class UField
{
public:
	virtual ~UField() = default;
	FName GetFName() const { return Name; }
	FString GetName() const { return Name.ToString(); }
	FName GetPackageName() const { return Package; }
	// "/Script/Package.Name"
	FString GetPathName() const { return Package.ToString() + "." + Name.ToString(); }

	FName Name;
	FName Package;
};

class UStruct : public UField
{
public:
	~UStruct() override;
	UStruct* GetSuperStruct() const { return SuperStruct; }
	bool IsChildOf(const UStruct* Base) const;
	// Properties declared by this structure, in declaration order.
	const TArray<FProperty*>& GetOwnProperties() const { return OwnProperties; }
	// All properties, the base's first.
	TArray<FProperty*> GetAllProperties() const;
	FProperty* FindPropertyByName(FName PropName) const;
	void AddProperty(FProperty* Prop);
	int32 GetPropertiesSize() const { return PropertiesSize; }
	int32 GetMinAlignment() const { return MinAlignment; }

	UStruct* SuperStruct = nullptr;
	int32 PropertiesSize = 0;
	int32 MinAlignment = 1;

private:
	TArray<FProperty*> OwnProperties;
};

// Construct, copy, move and destroy of the native type behind a structure.
struct FStructOps
{
	void (*Construct)(void* Dest) = nullptr;
	void (*Destruct)(void* Dest) = nullptr;
	void (*Copy)(void* Dest, const void* Src) = nullptr;
	void (*Move)(void* Dest, void* Src) = nullptr;
	bool (*Identical)(const void* A, const void* B) = nullptr;
	const std::type_info* Type = nullptr;
};

class UScriptStruct : public UStruct
{
public:
	EStructFlags StructFlags = STRUCT_Native;
	FStructOps Ops;

	void InitializeStruct(void* Dest) const { Ops.Construct(Dest); }
	void DestroyStruct(void* Dest) const { Ops.Destruct(Dest); }
	void CopyScriptStruct(void* Dest, const void* Src) const { Ops.Copy(Dest, Src); }
	bool CompareScriptStruct(const void* A, const void* B) const;
};

// A function: parameters as properties of a parameter block, a native thunk
// or a content body, and flags.
class UFunction : public UStruct
{
public:
	using FNativeThunk = std::function<void(UObject* Context, void* Parms)>;

	EFunctionFlags FunctionFlags = FUNC_None;
	FNativeThunk NativeFunc;     // set for functions with a native body
	FNativeThunk ScriptBody;     // set for functions implemented by content
	int32 ParmsSize = 0;
	int32 ReturnValueOffset = INDEX_NONE;
	UClass* OwnerClass = nullptr;

	bool HasAnyFunctionFlags(EFunctionFlags F) const { return (FunctionFlags & F) != FUNC_None; }
	int32 NumParms() const { return GetOwnProperties().Num(); }
	FProperty* GetReturnProperty() const;
	// A zeroed, constructed parameter block; free with DestroyParms.
	void* AllocateParms() const;
	void DestroyParms(void* Parms) const;
	bool IsSignatureCompatibleWith(const UFunction* Other) const;
};

class UClass : public UStruct
{
public:
	using FClassConstructor = void (*)(void* Memory);

	EClassFlags ClassFlags = CLASS_None;
	FName ClassConfigName;            // NAME_None: inherited
	FClassConstructor ClassConstructor = nullptr;
	SIZE_T NativeSize = 0;
	SIZE_T NativeAlignment = alignof(std::max_align_t);
	UClass* ClassWithin = nullptr;
	// Content classes: their descriptor's property overrides, applied to the default object.
	std::function<void(UObject* DefaultObject)> ApplyContentDefaults;

	UClass* GetSuperClass() const { return static_cast<UClass*>(SuperStruct); }
	bool IsChildOf(const UClass* Base) const { return UStruct::IsChildOf(Base); }
	template <typename T> bool IsChildOf() const { return IsChildOf(T::StaticClass()); }
	bool HasAnyClassFlags(EClassFlags F) const { return (ClassFlags & F) != CLASS_None; }
	bool HasAllClassFlags(EClassFlags F) const { return (ClassFlags & F) == F; }
	bool IsNative() const { return HasAnyClassFlags(CLASS_Native); }
	FName GetConfigName() const;
	// The native class whose C++ constructor builds objects of this class.
	UClass* GetNativeClass();

	UObject* GetDefaultObject(bool bCreateIfNeeded = true);
	template <typename T> T* GetDefaultObject() { return static_cast<T*>(GetDefaultObject()); }
	bool HasDefaultObject() const { return ClassDefaultObject != nullptr; }

	void AddFunction(UFunction* Function);
	UFunction* FindFunctionByName(FName FuncName, bool bIncludeSuper = true) const;
	const TArray<UFunction*>& GetOwnFunctions() const { return FunctionList; }

private:
	friend class FTypeRegistry;
	UObject* ClassDefaultObject = nullptr;
	bool bConstructingDefaultObject = false;
	TMap<FName, UFunction*> FuncMap;
	TArray<UFunction*> FunctionList;
};

class UEnum : public UField
{
public:
	// Qualified names "EType::Value" and their values, in declaration order.
	TArray<std::pair<FName, int64>> Names;
	bool bIsScoped = true;

	int32 NumEnums() const { return Names.Num(); }
	FName GetNameByValue(int64 Value) const;
	// The short name of a value ("Value"), or empty when there is none.
	FString GetNameStringByValue(int64 Value) const;
	// Accepts "Value" or "EType::Value"; INDEX_NONE when unknown.
	int64 GetValueByNameString(const FString& Name) const;
	bool IsValidEnumValue(int64 Value) const;
};

// The registry of every reflected type, by package and name.
class FTypeRegistry
{
public:
	static FTypeRegistry& Get();
	void RegisterClass(UClass* Class);
	void RegisterStruct(UScriptStruct* Struct);
	void RegisterEnum(UEnum* Enum);
	void RegisterDelegateSignature(UFunction* Signature);
	void UnregisterClass(UClass* Class);

	// Lookups accept a full path "/Script/Pkg.Name" or a bare name.
	UClass* FindClass(const FString& PathOrName) const;
	UScriptStruct* FindStruct(const FString& PathOrName) const;
	UEnum* FindEnum(const FString& PathOrName) const;
	UFunction* FindDelegateSignature(const FString& PathOrName) const;
	TArray<UClass*> GetClassesInPackage(FName Package) const;
	TArray<UClass*> GetAllClasses() const;
	TArray<UClass*> GetDerivedClasses(const UClass* Base) const;

private:
	TArray<UClass*> Classes;
	TArray<UScriptStruct*> Structs;
	TArray<UEnum*> Enums;
	TArray<UFunction*> Signatures;
};

template <typename T> UClass* StaticClass() { return T::StaticClass(); }
template <typename T> struct TBaseStructure;
template <typename E> UEnum* StaticEnum();
