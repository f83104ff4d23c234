/*
 * Describes reflected members so that generic code can handle a value knowing only its address.
 * FProperty keeps the name, offset, flags and size, and each subclass supplies the operations for
 * one kind of value: construct, destroy, copy, compare, and convert from and to text. Callers turn
 * a container address into a value address with ContainerPtrToValuePtr and pass that to the
 * virtual methods. Arrays hand their elements to an inner property and structures go through their
 * UScriptStruct. Strong object references are reported to the collector by the kinds that override
 * AddReferencedObjects.
 */
#pragma once
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPath.h"
#include <cstring>
#include <typeinfo>

class FReferenceCollector;

// One reflected member: where it lives, its flags, and how its value is made,
// copied, compared, read from text and written to text.
class FProperty
{
public:
	// InType must not be null, because GetCppTypeInfo dereferences it unchecked. Owner is not a
	// parameter and stays null until something sets it.
	FProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InSize, int32 InAlign, const std::type_info* InType)
		: Name(InName), Offset(InOffset), PropertyFlags(InFlags), ElementSize(InSize), Alignment(InAlign), CppType(InType) {}
	virtual ~FProperty() = default;

	FName GetFName() const { return Name; }
	FString GetName() const { return Name.ToString(); }
	int32 GetOffset_ForInternal() const { return Offset; }
	int32 GetSize() const { return ElementSize; }
	EPropertyFlags GetPropertyFlags() const { return PropertyFlags; }
	bool HasAnyPropertyFlags(EPropertyFlags F) const { return (PropertyFlags & F) != CPF_None; }
	// With CPF_None this returns true, while HasAnyPropertyFlags returns false.
	bool HasAllPropertyFlags(EPropertyFlags F) const { return (PropertyFlags & F) == F; }
	const std::type_info& GetCppTypeInfo() const { return *CppType; }

	// Container is the start of the object, structure or parameter block that holds the member.
	// With an offset of 24 the value lies 24 bytes after it. The value methods below expect this
	// resulting address, not the container.
	void* ContainerPtrToValuePtr(void* Container) const { return static_cast<uint8*>(Container) + Offset; }
	const void* ContainerPtrToValuePtr(const void* Container) const { return static_cast<const uint8*>(Container) + Offset; }
	// The cast to T is unchecked, so the caller must know the member's real type.
	template <typename T> T* ContainerPtrToValuePtr(void* Container) const { return static_cast<T*>(ContainerPtrToValuePtr(Container)); }
	template <typename T> const T* ContainerPtrToValuePtr(const void* Container) const { return static_cast<const T*>(ContainerPtrToValuePtr(Container)); }

	virtual FString GetCPPType() const = 0;
	// Dest is raw memory here. The order for any value is InitializeValue, then copies or imports,
	// then DestroyValue once, because copying may assign over an existing value and needs one to
	// be there.
	virtual void InitializeValue(void* Dest) const = 0;
	virtual void DestroyValue(void* Dest) const = 0;
	virtual void CopyValue(void* Dest, const void* Src) const = 0;
	virtual bool Identical(const void* A, const void* B) const = 0;
	// Reads a value from Buffer and advances it; false (with a reason) on bad text.
	virtual bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const = 0;
	virtual void ExportText(FString& Out, const void* Data) const = 0;
	// Reports the strong object references inside the value at Data.
	virtual void AddReferencedObjects(void* Data, FReferenceCollector& Collector) const {}
	// A kind that holds strong references must override this together with AddReferencedObjects.
	// Weak, soft, class and delegate properties keep both defaults, so they do not keep an object
	// alive.
	virtual bool ContainsObjectReference() const { return false; }

	// Whole-string forms: the text must be one value.
	bool ImportTextString(const FString& Text, void* Data, FString* OutError = nullptr) const;
	FString ExportTextString(const void* Data) const;

	FName Name;
	int32 Offset;
	EPropertyFlags PropertyFlags;
	int32 ElementSize;
	int32 Alignment;
	const std::type_info* CppType;
	UStruct* Owner = nullptr;
};

// Shared value operations for a native type T.
template <typename T>
class TPropertyBase : public FProperty
{
public:
	// Size, alignment and type identity come from T, so a wrong T makes every operation below
	// treat the member's memory wrongly.
	TPropertyBase(FName InName, int32 InOffset, EPropertyFlags InFlags)
		: FProperty(InName, InOffset, InFlags, (int32)sizeof(T), (int32)alignof(T), &typeid(T)) {}
	// The parentheses value-initialize: numbers become 0, a bool false and a pointer null. Calling
	// this on a live value would overwrite it without running its destructor.
	void InitializeValue(void* Dest) const override { new (Dest) T(); }
	void DestroyValue(void* Dest) const override { static_cast<T*>(Dest)->~T(); }
	// Plain assignment, so Dest must already hold a constructed T; for a string, raw memory there
	// would be read as an existing buffer.
	void CopyValue(void* Dest, const void* Src) const override { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); }
	// Follows T's own ==, so a float holding NaN is not identical even to itself, while 0.0 and
	// -0.0 are.
	bool Identical(const void* A, const void* B) const override { return *static_cast<const T*>(A) == *static_cast<const T*>(B); }
	const T& GetPropertyValue(const void* Data) const { return *static_cast<const T*>(Data); }
	void SetPropertyValue(void* Data, const T& V) const { *static_cast<T*>(Data) = V; }
};

class FBoolProperty : public TPropertyBase<bool>
{
public:
	using TPropertyBase::TPropertyBase;
	FString GetCPPType() const override { return "bool"; }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
};

template <typename T>
class TNumericProperty : public TPropertyBase<T>
{
public:
	TNumericProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, const char* InCppName)
		: TPropertyBase<T>(InName, InOffset, InFlags), CppName(InCppName) {}
	FString GetCPPType() const override { return CppName; }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;

private:
	// Borrowed, not copied: the text must outlive the property, as a string literal does.
	const char* CppName;
};
using FIntProperty = TNumericProperty<int32>;
using FInt64Property = TNumericProperty<int64>;
using FUInt32Property = TNumericProperty<uint32>;
using FUInt16Property = TNumericProperty<uint16>;
using FInt16Property = TNumericProperty<int16>;
using FFloatProperty = TNumericProperty<float>;
using FDoubleProperty = TNumericProperty<double>;

// A byte, optionally carrying an enumeration (old-style byte enums).
class FByteProperty : public TPropertyBase<uint8>
{
public:
	// Without InEnum the property is a plain number and GetEnum returns null, so callers must
	// check its result.
	FByteProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UEnum* (*InEnum)() = nullptr)
		: TPropertyBase(InName, InOffset, InFlags), EnumGetter(InEnum) {}
	FString GetCPPType() const override { return "uint8"; }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
	UEnum* GetEnum() const { return EnumGetter ? EnumGetter() : nullptr; }

private:
	// A getter instead of a UEnum pointer lets the property be built before the enumeration's
	// record exists; the record is fetched only when asked for.
	UEnum* (*EnumGetter)();
};

// A scoped enumeration stored in its underlying integer (one byte for ours).
class FEnumProperty : public FProperty
{
public:
	// InSize is passed twice, as size and as alignment, which fits integers aligned to their own
	// size: a one-byte enum gives 1 and 1.
	FEnumProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InSize, const std::type_info* InType, UEnum* (*InEnum)())
		: FProperty(InName, InOffset, InFlags, InSize, InSize, InType), EnumGetter(InEnum) {}
	// Unlike FByteProperty this does not check the getter, so InEnum must be given.
	UEnum* GetEnum() const { return EnumGetter(); }
	FString GetCPPType() const override;
	// The value starts as 0 even if the enumeration has no name for 0.
	void InitializeValue(void* Dest) const override { std::memset(Dest, 0, (size_t)ElementSize); }
	void DestroyValue(void*) const override {}
	void CopyValue(void* Dest, const void* Src) const override { std::memcpy(Dest, Src, (size_t)ElementSize); }
	// Comparing bytes is enough because the value is a bare integer without padding.
	bool Identical(const void* A, const void* B) const override { return std::memcmp(A, B, (size_t)ElementSize) == 0; }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
	// Widens to int64, the type UEnum uses for its values, whatever the stored size.
	int64 GetValue(const void* Data) const;
	// Only ElementSize bytes are available at Data, so V must fit the underlying integer.
	void SetValue(void* Data, int64 V) const;

private:
	UEnum* (*EnumGetter)();
};

class FNameProperty : public TPropertyBase<FName>
{
public:
	using TPropertyBase::TPropertyBase;
	FString GetCPPType() const override { return "FName"; }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
};

class FStrProperty : public TPropertyBase<FString>
{
public:
	using TPropertyBase::TPropertyBase;
	FString GetCPPType() const override { return "FString"; }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
};

// Object reference: raw pointer or TObjectPtr, imported by path.
class FObjectProperty : public TPropertyBase<UObject*>
{
public:
	// The type identity recorded by the base is that of UObject* for every object member, whatever
	// its declared class or wrapper. Use GetPropertyClass to learn which class the reference is
	// limited to.
	FObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* (*InClass)(), bool bInObjectPtr)
		: TPropertyBase(InName, InOffset, InFlags), ClassGetter(InClass), bObjectPtr(bInObjectPtr) {}
	UClass* GetPropertyClass() const { return ClassGetter(); }
	FString GetCPPType() const override;
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
	void AddReferencedObjects(void* Data, FReferenceCollector& Collector) const override;
	bool ContainsObjectReference() const override { return true; }
	// Reads the slot as a UObject*, both for a raw pointer and for a TObjectPtr, which has the
	// same size. This relies on UObject lying at the start of the pointed-to class, as no pointer
	// adjustment is made.
	UObject* GetObjectPropertyValue(const void* Data) const { return *static_cast<UObject* const*>(Data); }
	// V is stored without a check against GetPropertyClass; the caller must make sure that it
	// fits, or typed code will later use the wrong class.
	void SetObjectPropertyValue(void* Data, UObject* V) const { *static_cast<UObject**>(Data) = V; }

private:
	UClass* (*ClassGetter)();
	bool bObjectPtr;
};

// Derives from FProperty directly, so it supplies its own construct, copy and compare instead of
// taking those of a raw pointer.
class FWeakObjectProperty : public FProperty
{
public:
	FWeakObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* (*InClass)());
	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override;
	// A weak reference owns nothing, so there is nothing to release.
	void DestroyValue(void*) const override {}
	void CopyValue(void* Dest, const void* Src) const override;
	bool Identical(const void* A, const void* B) const override;
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
	UClass* GetPropertyClass() const { return ClassGetter(); }

private:
	UClass* (*ClassGetter)();
};

// TSubclassOf<T>: a class reference, imported by class path.
class FClassProperty : public TPropertyBase<UClass*>
{
public:
	// The value is handled as a bare UClass*, which works because TSubclassOf is exactly one
	// pointer. Reading it through GetPropertyValue therefore skips the subclass check made by
	// TSubclassOf::Get. Classes belong to the type registry and are not collected, so no reference
	// is reported.
	FClassProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* (*InMeta)())
		: TPropertyBase(InName, InOffset, InFlags), MetaGetter(InMeta) {}
	UClass* GetMetaClass() const { return MetaGetter(); }
	FString GetCPPType() const override;
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;

private:
	UClass* (*MetaGetter)();
};

// FSoftObjectPath or TSoftObjectPtr<T> (whose first member is the path).
class FSoftObjectProperty : public FProperty
{
public:
	// A null InClass marks a plain FSoftObjectPath; a getter marks a TSoftObjectPtr. InSize,
	// InAlign, InType and InOps must all describe that same native type, since the two share this
	// class.
	FSoftObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InSize, int32 InAlign,
	                    const std::type_info* InType, UClass* (*InClass)(), const FStructOps& InOps)
		: FProperty(InName, InOffset, InFlags, InSize, InAlign, InType), ClassGetter(InClass), Ops(InOps) {}
	FString GetCPPType() const override { return ClassGetter ? "TSoftObjectPtr" : "FSoftObjectPath"; }
	// The operations are called without null checks, so Construct, Destruct, Copy and Identical
	// must all be filled in.
	void InitializeValue(void* Dest) const override { Ops.Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops.Destruct(Dest); }
	void CopyValue(void* Dest, const void* Src) const override { Ops.Copy(Dest, Src); }
	bool Identical(const void* A, const void* B) const override { return Ops.Identical(A, B); }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
	// Valid for both native types because the path is at offset 0 in each; moving it inside
	// TSoftObjectPtr would break this cast.
	FSoftObjectPath& GetPath(void* Data) const { return *static_cast<FSoftObjectPath*>(Data); }
	const FSoftObjectPath& GetPath(const void* Data) const { return *static_cast<const FSoftObjectPath*>(Data); }
	// A plain path has no class limit, so it reports the root class, which accepts every object.
	UClass* GetPropertyClass() const { return ClassGetter ? ClassGetter() : UObject::StaticClass(); }

private:
	UClass* (*ClassGetter)();
	FStructOps Ops;
};

class FStructProperty : public FProperty
{
public:
	FStructProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InSize, int32 InAlign,
	                const std::type_info* InType, UScriptStruct* (*InStruct)())
		: FProperty(InName, InOffset, InFlags, InSize, InAlign, InType), StructGetter(InStruct) {}
	UScriptStruct* GetStruct() const { return StructGetter(); }
	// Reflected names leave out the prefix: "Vector" gives "FVector".
	FString GetCPPType() const override { return "F" + GetStruct()->GetName(); }
	// This and the three methods below forward to the UScriptStruct, so its Ops must be filled in
	// before any value is handled.
	void InitializeValue(void* Dest) const override { GetStruct()->InitializeStruct(Dest); }
	void DestroyValue(void* Dest) const override { GetStruct()->DestroyStruct(Dest); }
	void CopyValue(void* Dest, const void* Src) const override { GetStruct()->CopyScriptStruct(Dest, Src); }
	bool Identical(const void* A, const void* B) const override { return GetStruct()->CompareScriptStruct(A, B); }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
	void AddReferencedObjects(void* Data, FReferenceCollector& Collector) const override;
	// Depends on what the structure contains, so it cannot be a constant as it is for object
	// properties.
	bool ContainsObjectReference() const override;

private:
	UScriptStruct* (*StructGetter)();
};

// Type-erased access to a TArray<T> for its element property.
struct FArrayOps
{
	// Array is the address of the TArray itself, not of its elements.
	int32 (*Num)(const void* Array) = nullptr;
	void (*SetNum)(void* Array, int32 N) = nullptr;
	// The result is valid only until the array is resized, since SetNum may move the elements to
	// new memory.
	void* (*GetData)(void* Array) = nullptr;
	void (*Construct)(void* Dest) = nullptr;
	void (*Destruct)(void* Dest) = nullptr;
	void (*Copy)(void* Dest, const void* Src) = nullptr;
};

class FArrayProperty : public FProperty
{
public:
	// Takes ownership of InInner, which must come from new and must not be shared with another
	// property. It must describe the same element type as InOps.
	FArrayProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InSize, int32 InAlign,
	               const std::type_info* InType, FProperty* InInner, const FArrayOps& InOps)
		: FProperty(InName, InOffset, InFlags, InSize, InAlign, InType), Inner(InInner), Ops(InOps) {}
	~FArrayProperty() override { delete Inner; }
	// Builds the name from the inside out: an inner "FName" gives "TArray<FName>".
	FString GetCPPType() const override { return "TArray<" + Inner->GetCPPType() + ">"; }
	void InitializeValue(void* Dest) const override { Ops.Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops.Destruct(Dest); }
	void CopyValue(void* Dest, const void* Src) const override { Ops.Copy(Dest, Src); }
	bool Identical(const void* A, const void* B) const override;
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;
	void AddReferencedObjects(void* Data, FReferenceCollector& Collector) const override;
	// An array of object pointers answers true and an array of names false, so a collector can
	// pass over the latter without visiting its elements.
	bool ContainsObjectReference() const override { return Inner->ContainsObjectReference(); }

	int32 Num(const void* Data) const { return Ops.Num(Data); }
	void SetNum(void* Data, int32 N) const { Ops.SetNum(Data, N); }
	// Steps by the inner property's size: with 16-byte elements, index 3 lies 48 bytes after the
	// first. Both factors are widened before multiplying so that a large array does not overflow
	// int32. The index is not checked and must be from 0 to Num - 1.
	void* GetElement(void* Data, int32 I) const { return static_cast<uint8*>(Ops.GetData(Data)) + (SIZE_T)I * (SIZE_T)Inner->ElementSize; }
	// The cast is needed only because GetData takes a non-const array; nothing is written, and the
	// result is const again.
	const void* GetElement(const void* Data, int32 I) const { return GetElement(const_cast<void*>(Data), I); }

	// Elements are reached through GetElement, so this property's own Offset plays no part in
	// finding them.
	FProperty* Inner;

private:
	FArrayOps Ops;
};

// Dynamic (script) delegates; the signature gives the parameters.
class FDelegateProperty : public FProperty
{
public:
	// bInMulticast states which native type the value is, a single binding or a list, and InOps,
	// InSize and InType must agree with it.
	FDelegateProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InSize, int32 InAlign,
	                  const std::type_info* InType, UFunction* (*InSig)(), const FStructOps& InOps, bool bInMulticast)
		: FProperty(InName, InOffset, InFlags, InSize, InAlign, InType), SignatureGetter(InSig), Ops(InOps), bMulticast(bInMulticast) {}
	UFunction* GetSignature() const { return SignatureGetter(); }
	bool IsMulticast() const { return bMulticast; }
	FString GetCPPType() const override { return bMulticast ? "FMulticastScriptDelegate" : "FScriptDelegate"; }
	void InitializeValue(void* Dest) const override { Ops.Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops.Destruct(Dest); }
	void CopyValue(void* Dest, const void* Src) const override { Ops.Copy(Dest, Src); }
	bool Identical(const void* A, const void* B) const override { return Ops.Identical(A, B); }
	bool ImportText(const TCHAR*& Buffer, void* Data, FString* OutError) const override;
	void ExportText(FString& Out, const void* Data) const override;

private:
	UFunction* (*SignatureGetter)();
	FStructOps Ops;
	bool bMulticast;
};
using FMulticastDelegateProperty = FDelegateProperty;

// Returns null when P is null or of another kind. FMulticastDelegateProperty is just another name
// for FDelegateProperty, so casting to it also accepts a single delegate; ask IsMulticast to tell
// them apart.
template <typename T> T* CastField(FProperty* P) { return dynamic_cast<T*>(P); }
template <typename T> const T* CastField(const FProperty* P) { return dynamic_cast<const T*>(P); }

// Text import helpers shared by properties, config and content descriptors.
namespace PropertyText
{
	// Moves the caller's pointer forward, as the readers below do, so successive calls continue
	// where the last one stopped.
	void SkipWhitespace(const TCHAR*& Buffer);
	// A bare token ends at whitespace, ',' or ')'; a quoted one at its closing quote.
	bool ReadToken(const TCHAR*& Buffer, FString& Out, bool bAllowQuoted = true);
	// The text of one balanced "( ... )" group, without the outer brackets.
	bool ReadGroup(const TCHAR*& Buffer, FString& Out);
	FString QuoteString(const FString& S);
	// Finds an object (or class) by path, loading it when it is an asset; logs when missing.
	UObject* ResolveObjectPath(const FString& Text, UClass* RequiredClass, FString* OutError);
	// Takes neither a required class nor an error string, so a caller with a class limit, such as
	// a meta class, has to check it and word the reason itself.
	UClass* ResolveClassPath(const FString& Text);
}
