/*
 * Turns C++ types into runtime reflection objects by template deduction. For classes, structures
 * and enumerations, an IMPLEMENT macro defines a getter whose local static registers the type on
 * first call, and a file-scope bool makes that call during static initialisation unless another
 * type asked earlier. The class or structure object is created first, then the registration body
 * fills it through the BF_ macros. Members and parameters both go through CreateProperty, which
 * picks the property kind from the C++ type. Functions also get an FParamLayout, whose offsets the
 * native thunk later uses to find its arguments in a parameter block.
 */
#pragma once
// Explicit reflection registration: each class, structure, enumeration and
// dynamic delegate registers itself in its own source file with the blocks
// below, before main. Property types are deduced from the member types.
#include "UObject/Property.h"
#include "UObject/BaseStructures.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "UObject/UObjectGlobals.h"
#include "Templates/SubclassOf.h"
#include <cstddef>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

// Only declared here, so HasBaseStructure is false for a type until DECLARE_BASE_STRUCTURE
// specialises it. That specialisation has to be visible wherever a member of the type is
// registered.
template <typename T> struct TBaseStructure;

namespace ReflectionDetail
{
	// Matches the exact type against a template that takes type parameters: TIsSpec<TArray<int32>,
	// TArray> is true, while a class derived from TArray<int32> gives false.
	template <typename T, template <typename...> class Tmpl> struct TIsSpec : std::false_type {};
	template <template <typename...> class Tmpl, typename... A> struct TIsSpec<Tmpl<A...>, Tmpl> : std::true_type {};
	// Takes the first template argument and drops the rest, such as a defaulted allocator. It has
	// no definition for a type that is not a template instance.
	template <typename T> struct TFirstArg;
	template <template <typename...> class Tmpl, typename A, typename... R> struct TFirstArg<Tmpl<A, R...>> { using Type = A; };

	template <typename T> concept HasStaticStruct = requires { T::StaticStruct(); };
	template <typename T> concept HasBaseStructure = requires { TBaseStructure<T>::Get(); };
	// Both operands are const, so a type whose operator== is a non-const member does not count as
	// comparable.
	template <typename T> concept HasEquality = requires(const T& A, const T& B) { { A == B } -> std::convertible_to<bool>; };
	// Tests derivation instead of an exact match, because each declared delegate is a class of its
	// own below one of these bases.
	template <typename T> concept IsDynamicDelegate = std::is_base_of_v<FScriptDelegate, T> || std::is_base_of_v<FMulticastScriptDelegate, T>;

	bool CompareByProperties(const UStruct* Struct, const void* A, const void* B);

	// Builds a table of captureless lambdas that work on T through void pointers, so code without
	// the type can still manage its values. Construct expects raw memory of T's size and
	// alignment. Copy and Move use assignment, so their destination must already hold a
	// constructed T, and a moved-from source still has to be destroyed.
	template <typename T>
	FStructOps MakeStructOps()
	{
		FStructOps Ops;
		Ops.Construct = [](void* D) { new (D) T(); };
		Ops.Destruct = [](void* D) { static_cast<T*>(D)->~T(); };
		Ops.Copy = [](void* D, const void* S) { *static_cast<T*>(D) = *static_cast<const T*>(S); };
		Ops.Move = [](void* D, void* S) { *static_cast<T*>(D) = std::move(*static_cast<T*>(S)); };
		// Without a usable operator== the entry keeps the default that FStructOps gives it, so
		// callers have to allow for a type with no Identical of its own.
		if constexpr (HasEquality<T>)
			Ops.Identical = [](const void* A, const void* B) { return *static_cast<const T*>(A) == *static_cast<const T*>(B); };
		Ops.Type = &typeid(T);
		return Ops;
	}

	// Chooses the property class at compile time; the first matching branch wins. Getters such as
	// StaticClass, StaticStruct and StaticEnum are passed by address and not called here. That
	// lets a class hold a pointer to its own type, or two classes refer to each other, while their
	// registration is still running.
	template <typename T>
	FProperty* CreateProperty(FName Name, int32 Offset, EPropertyFlags Flags)
	{
		// These tests compare exact types, so an arithmetic type with no branch, such as int8,
		// falls through to the static_assert at the end and stops the build.
		if constexpr (std::is_same_v<T, bool>) return new FBoolProperty(Name, Offset, Flags);
		else if constexpr (std::is_same_v<T, int32>) return new FIntProperty(Name, Offset, Flags, "int32");
		else if constexpr (std::is_same_v<T, int64>) return new FInt64Property(Name, Offset, Flags, "int64");
		else if constexpr (std::is_same_v<T, uint32>) return new FUInt32Property(Name, Offset, Flags, "uint32");
		else if constexpr (std::is_same_v<T, uint16>) return new FUInt16Property(Name, Offset, Flags, "uint16");
		else if constexpr (std::is_same_v<T, int16>) return new FInt16Property(Name, Offset, Flags, "int16");
		else if constexpr (std::is_same_v<T, float>) return new FFloatProperty(Name, Offset, Flags, "float");
		else if constexpr (std::is_same_v<T, double>) return new FDoubleProperty(Name, Offset, Flags, "double");
		else if constexpr (std::is_same_v<T, uint8>) return new FByteProperty(Name, Offset, Flags);
		else if constexpr (std::is_enum_v<T>) return new FEnumProperty(Name, Offset, Flags, (int32)sizeof(T), &typeid(T), &StaticEnum<T>);
		else if constexpr (std::is_same_v<T, FName>) return new FNameProperty(Name, Offset, Flags);
		else if constexpr (std::is_same_v<T, FString>) return new FStrProperty(Name, Offset, Flags);
		else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<UObject, std::remove_cv_t<std::remove_pointer_t<T>>>)
			return new FObjectProperty(Name, Offset, Flags, &std::remove_cv_t<std::remove_pointer_t<T>>::StaticClass, false);
		else if constexpr (TIsSpec<T, TObjectPtr>::value)
			return new FObjectProperty(Name, Offset, Flags, &TFirstArg<T>::Type::StaticClass, true);
		else if constexpr (TIsSpec<T, TWeakObjectPtr>::value)
			return new FWeakObjectProperty(Name, Offset, Flags, &TFirstArg<T>::Type::StaticClass);
		else if constexpr (TIsSpec<T, TSubclassOf>::value)
			return new FClassProperty(Name, Offset, Flags, &TFirstArg<T>::Type::StaticClass);
		else if constexpr (std::is_same_v<T, FSoftObjectPath>)
			return new FSoftObjectProperty(Name, Offset, Flags, (int32)sizeof(T), (int32)alignof(T), &typeid(T), nullptr, MakeStructOps<T>());
		else if constexpr (TIsSpec<T, TSoftObjectPtr>::value)
			return new FSoftObjectProperty(Name, Offset, Flags, (int32)sizeof(T), (int32)alignof(T), &typeid(T),
			                               &TFirstArg<T>::Type::StaticClass, MakeStructOps<T>());
		else if constexpr (TIsSpec<T, TArray>::value)
		{
			using E = typename T::ElementType;
			// The table hides the element type, so the array property can resize and walk any
			// TArray through void pointers. As with structures, Copy assigns to an array that is
			// already constructed.
			FArrayOps Ops;
			Ops.Num = [](const void* A) { return static_cast<const T*>(A)->Num(); };
			Ops.SetNum = [](void* A, int32 N) { static_cast<T*>(A)->SetNum(N); };
			Ops.GetData = [](void* A) -> void* { return static_cast<T*>(A)->GetData(); };
			Ops.Construct = [](void* D) { new (D) T(); };
			Ops.Destruct = [](void* D) { static_cast<T*>(D)->~T(); };
			Ops.Copy = [](void* D, const void* S) { *static_cast<T*>(D) = *static_cast<const T*>(S); };
			// The inner property describes one element, hence offset 0 from the element's own
			// address. Of the member's flags just these three carry over; the others stay on the
			// array property. The call recurses, so an array of arrays yields an array property
			// inside another.
			FProperty* Inner = CreateProperty<E>(Name, 0, Flags & (CPF_Config | CPF_InstancedReference | CPF_ExportObject));
			return new FArrayProperty(Name, Offset, Flags, (int32)sizeof(T), (int32)alignof(T), &typeid(T), Inner, Ops);
		}
		else if constexpr (IsDynamicDelegate<T>)
			return new FDelegateProperty(Name, Offset, Flags, (int32)sizeof(T), (int32)alignof(T), &typeid(T), &T::StaticSignature,
			                             MakeStructOps<T>(), std::is_base_of_v<FMulticastScriptDelegate, T>);
		else if constexpr (HasStaticStruct<T>)
			return new FStructProperty(Name, Offset, Flags, (int32)sizeof(T), (int32)alignof(T), &typeid(T), &T::StaticStruct);
		else if constexpr (HasBaseStructure<T>)
			return new FStructProperty(Name, Offset, Flags, (int32)sizeof(T), (int32)alignof(T), &typeid(T), &TBaseStructure<T>::Get);
		else
			static_assert(sizeof(T) == 0, "type has no reflected property kind");
	}

	// Registers one data member. Offset is the byte offset inside the owning type and is narrowed
	// to int32.
	template <typename T>
	void AddMemberProperty(UStruct* Owner, const char* Name, SIZE_T Offset, EPropertyFlags Flags)
	{
		// Public is the default: it is added when the caller gave neither private nor protected,
		// so a property made here carries at least one access specifier.
		if (!(Flags & (CPF_NativeAccessSpecifierPrivate | CPF_NativeAccessSpecifierProtected)))
			Flags |= CPF_NativeAccessSpecifierPublic;
		Owner->AddProperty(CreateProperty<T>(FName(Name), (int32)Offset, Flags));
	}

	// Parameter block layout of a function: each parameter aligned in order,
	// then the return value.
	struct FParamLayout
	{
		TArray<int32> Offsets;
		// Stays INDEX_NONE for a function that returns void.
		int32 ReturnOffset = INDEX_NONE;
		int32 Size = 0;
		int32 Align = 1;
		// Rounds the running size up to Al, which must be at least 1, and reserves Sz bytes there.
		// Placing a bool, a double and an int32 with sizes and alignments 1, 8 and 4 gives offsets
		// 0, 8 and 16, Size 20 and Align 8. The total is not padded to Align here.
		int32 Place(int32 Sz, int32 Al)
		{
			Size = (Size + Al - 1) / Al * Al;
			int32 O = Size;
			Size += Sz;
			if (Al > Align) Align = Al;
			return O;
		}
	};

	UFunction* NewFunction(UClass* Class, const char* Name, EFunctionFlags Flags);
	void FinishFunction(UFunction* F, const FParamLayout& Layout);
	[[noreturn]] void ParamNameCountMismatch(const char* Func);

	// Derives the flags from the declared parameter type before decay: int32 gives just CPF_Parm,
	// const FString& adds const and reference, and FString& adds out and reference.
	template <typename A>
	EPropertyFlags ParamFlags()
	{
		EPropertyFlags F = CPF_Parm;
		if constexpr (std::is_lvalue_reference_v<A>)
		{
			if constexpr (std::is_const_v<std::remove_reference_t<A>>) F |= CPF_ConstParm | CPF_ReferenceParm;
			else F |= CPF_OutParm | CPF_ReferenceParm;
		}
		return F;
	}

	// Creates the function object with one property per parameter, and fills Layout with the
	// matching offsets. Layout must come in empty, and the caller keeps it if it needs a native
	// thunk. Types are decayed, so a reference parameter occupies a full value in the block, not
	// an address.
	template <typename R, typename... A>
	UFunction* BuildSignature(UClass* Class, const char* Name, EFunctionFlags Flags, std::initializer_list<const char*> Names, FParamLayout& Layout)
	{
		// The names come as a runtime list, so a wrong count shows up at registration and not at
		// compile time. This call does not return, which keeps the name pointer below from running
		// past the list.
		if (Names.size() != sizeof...(A)) ParamNameCountMismatch(Name);
		UFunction* F = NewFunction(Class, Name, Flags);
		// Advances once per parameter. The fold over the comma operator runs left to right, so
		// names, offsets and properties stay in declaration order.
		[[maybe_unused]] const char* const* N = Names.begin();
		(
			[&] {
				using D = std::decay_t<A>;
				int32 Off = Layout.Place((int32)sizeof(D), (int32)alignof(D));
				Layout.Offsets.Add(Off);
				F->AddProperty(CreateProperty<D>(FName(*N++), Off, ParamFlags<A>()));
			}(),
			...);
		if constexpr (!std::is_void_v<R>)
		{
			using D = std::decay_t<R>;
			// Placed after the parameters, so their offsets do not depend on whether the function
			// returns something.
			Layout.ReturnOffset = Layout.Place((int32)sizeof(D), (int32)alignof(D));
			F->AddProperty(CreateProperty<D>(FName("ReturnValue"), Layout.ReturnOffset, CPF_Parm | CPF_OutParm | CPF_ReturnParm));
		}
		// Runs last because it needs the final size, alignment and return offset.
		FinishFunction(F, Layout);
		return F;
	}

	// Calls Fn with arguments read straight from the parameter block, the I-th at Offsets[I]. They
	// are passed as lvalues into the block, so a method taking FString& changes the block's own
	// value, where the caller can read it afterwards.
	template <typename... A, typename Call, size_t... I>
	void InvokeWithParms(void* Parms, const TArray<int32>& Offsets, int32 RetOff, Call&& Fn, std::index_sequence<I...>)
	{
		uint8* P = static_cast<uint8*>(Parms);
		using R = decltype(Fn(*reinterpret_cast<std::decay_t<A>*>(P + Offsets[(int32)I])...));
		// A void call never touches RetOff. Otherwise the result is assigned, not constructed, so
		// the return slot must already hold a live value.
		if constexpr (std::is_void_v<R>) Fn(*reinterpret_cast<std::decay_t<A>*>(P + Offsets[(int32)I])...);
		else *reinterpret_cast<std::decay_t<R>*>(P + RetOff) = Fn(*reinterpret_cast<std::decay_t<A>*>(P + Offsets[(int32)I])...);
	}

	// Registers a member function together with a thunk that unpacks a parameter block. C is
	// deduced from the method pointer, so for an inherited method it is the base class that
	// declares it.
	template <typename C, typename R, typename... A>
	UFunction* AddNativeFunction(UClass* Class, const char* Name, R (C::*Method)(A...), EFunctionFlags Flags, std::initializer_list<const char*> Names)
	{
		FParamLayout L;
		UFunction* F = BuildSignature<R, A...>(Class, Name, Flags | FUNC_Native, Names, L);
		// Method and the layout are captured by value because the thunk outlives this call. The
		// layout is complete by now, since BuildSignature has filled it.
		F->NativeFunc = [Method, L](UObject* Ctx, void* Parms) {
			// An unchecked downcast: the caller must pass an object that really is a C.
			C* Self = static_cast<C*>(Ctx);
			InvokeWithParms<A...>(Parms, L.Offsets, L.ReturnOffset, [&](auto&... Args) -> R { return (Self->*Method)(Args...); },
			                      std::index_sequence_for<A...>{});
		};
		return F;
	}
	// Overload resolution brings const methods here, so FUNC_Const follows from the method's type
	// and the registration need not state it.
	template <typename C, typename R, typename... A>
	UFunction* AddNativeFunction(UClass* Class, const char* Name, R (C::*Method)(A...) const, EFunctionFlags Flags, std::initializer_list<const char*> Names)
	{
		return AddNativeFunction(Class, Name, reinterpret_cast<R (C::*)(A...)>(Method), Flags | FUNC_Const, Names);
	}
	// Takes static member functions, whose address is a plain function pointer. The thunk ignores
	// the context object, so it may be null.
	template <typename R, typename... A>
	UFunction* AddNativeFunction(UClass* Class, const char* Name, R (*Func)(A...), EFunctionFlags Flags, std::initializer_list<const char*> Names)
	{
		FParamLayout L;
		UFunction* F = BuildSignature<R, A...>(Class, Name, Flags | FUNC_Native | FUNC_Static, Names, L);
		F->NativeFunc = [Func, L](UObject*, void* Parms) {
			InvokeWithParms<A...>(Parms, L.Offsets, L.ReturnOffset, [&](auto&... Args) -> R { return Func(Args...); },
			                      std::index_sequence_for<A...>{});
		};
		return F;
	}
	// An event implemented by content: parameters but no native body.
	template <typename... A>
	UFunction* AddEvent(UClass* Class, const char* Name, EFunctionFlags Flags, std::initializer_list<const char*> Names)
	{
		// The layout is needed just while the signature is built; with no thunk, nobody reads the
		// offsets later.
		FParamLayout L;
		return BuildSignature<void, A...>(Class, Name, Flags | FUNC_Event | FUNC_BlueprintEvent, Names, L);
	}

	UClass* NewNativeClass(const char* Package, const char* CppName, UClass* Super, EClassFlags Flags, const char* ConfigName,
	                       UClass::FClassConstructor Ctor, SIZE_T Size, SIZE_T Align);

	// Runs inside the initialiser of the static in StaticClass. Neither this function nor the
	// registration body may call T::StaticClass(), since re-entering a static's initialisation is
	// undefined behaviour.
	template <typename T>
	UClass* RegisterNativeClass(const char* Package, const char* CppName, EClassFlags Flags, const char* ConfigName)
	{
		UClass* Super = nullptr;
		// Asking for the parent first registers it completely, its properties included, before the
		// child object exists.
		if constexpr (requires { typename T::Super; }) Super = T::Super::StaticClass();
		UClass::FClassConstructor Ctor = nullptr;
		// An abstract class cannot be instantiated, so its constructor pointer stays null.
		if constexpr (!std::is_abstract_v<T>) Ctor = [](void* M) { new (M) T(); };
		UClass* C = NewNativeClass(Package, CppName, Super, Flags, ConfigName, Ctor, sizeof(T), alignof(T));
		// The body adds properties and functions to C, so the object has to exist first.
		T::StaticRegisterReflection(C);
		return C;
	}

	// Gives null for a structure declared with DECLARE_USTRUCT_ROOT, which defines no Super.
	template <typename T>
	UScriptStruct* SuperStructOf()
	{
		if constexpr (requires { typename T::Super; }) return T::Super::StaticStruct();
		else return nullptr;
	}

	UScriptStruct* NewNativeStruct(const char* Package, const char* CppName, UScriptStruct* Super, int32 Size, int32 Align, const FStructOps& Ops);

	template <typename T>
	UScriptStruct* RegisterNativeStruct(const char* Package, const char* CppName, UScriptStruct* Super)
	{
		UScriptStruct* S = NewNativeStruct(Package, CppName, Super, (int32)sizeof(T), (int32)alignof(T), MakeStructOps<T>());
		T::StaticRegisterReflection(S);
		return S;
	}
	// Does the same for a type that cannot be given a StaticRegisterReflection member: the body
	// arrives as a callback, and the structure has no parent.
	template <typename T, typename Reg>
	UScriptStruct* RegisterBaseStructure(const char* Package, const char* Name, Reg Register)
	{
		UScriptStruct* S = NewNativeStruct(Package, Name, nullptr, (int32)sizeof(T), (int32)alignof(T), MakeStructOps<T>());
		Register(S);
		return S;
	}

	UEnum* RegisterEnum(const char* Package, const char* EnumName, std::initializer_list<const char*> ValueNames);
}

namespace DynamicDelegateDetail
{
	// Recovers the argument types of a delegate class by deduction through its base. A class
	// derived from TDynamicDelegate<int32, FName> yields std::tuple<int32, FName>*. The pointers
	// are null and carry just the type.
	template <typename... A> std::tuple<A...>* DelegateArgs(const TDynamicDelegate<A...>*) { return nullptr; }
	template <typename... A> std::tuple<A...>* DelegateArgs(const TDynamicMulticastDelegate<A...>*) { return nullptr; }

	template <typename... A>
	UFunction* MakeSignatureFromArgs(std::tuple<A...>*, const char* Package, const char* Name, bool bMulticast, std::initializer_list<const char*> Names)
	{
		ReflectionDetail::FParamLayout L;
		EFunctionFlags Flags = FUNC_Delegate | FUNC_Public | (bMulticast ? FUNC_MulticastDelegate : FUNC_None);
		// Name + 1 skips the leading F, so "FOnHit" is reflected as "OnHit". No class owns a
		// delegate signature, which is why the package is set by hand afterwards.
		UFunction* F = ReflectionDetail::BuildSignature<void, A...>(nullptr, Name + 1, Flags, Names, L);
		F->Package = FName(Package);
		return F;
	}
	template <typename D>
	UFunction* MakeSignatureFor(const char* Package, const char* Name, std::initializer_list<const char*> Names)
	{
		return MakeSignatureFromArgs(DelegateArgs(static_cast<const D*>(nullptr)), Package, Name, D::bIsMulticast, Names);
	}
}

// In a class body (header):
#define DECLARE_UCLASS(TClass, TSuper) \
public: \
	using ThisClass = TClass; \
	using ThisType = TClass; \
	using Super = TSuper; \
	static UClass* StaticClass(); \
	static void StaticRegisterReflection(UClass* Owner); \
private:

// In the class's source file, followed by the registration body:
// IMPLEMENT_UCLASS(UMyClass, "/Script/MyModule", CLASS_None, nullptr) { BF_PROPERTY(...); BF_FUNCTION(...); }
#define IMPLEMENT_UCLASS(TClass, Package, Flags, ConfigName) \
	UClass* TClass::StaticClass() \
	{ \
		static UClass* C = ::ReflectionDetail::RegisterNativeClass<TClass>(Package, #TClass, (EClassFlags)(Flags), ConfigName); \
		return C; \
	} \
	static const bool BF_ClassRegistered_##TClass = (TClass::StaticClass(), true); \
	void TClass::StaticRegisterReflection([[maybe_unused]] UClass* Owner)

// Unlike the class version this leaves the access level public, so members that follow it are
// public unless they say otherwise.
#define DECLARE_USTRUCT(TStruct, TSuper) \
public: \
	using ThisType = TStruct; \
	using Super = TSuper; \
	static UScriptStruct* StaticStruct(); \
	static void StaticRegisterReflection(UScriptStruct* Owner);

// For a structure without a reflected parent.
#define DECLARE_USTRUCT_ROOT(TStruct) \
public: \
	using ThisType = TStruct; \
	static UScriptStruct* StaticStruct(); \
	static void StaticRegisterReflection(UScriptStruct* Owner);

// The local static makes registration independent of the order in which source files are
// initialised: the first caller triggers it. The parent is resolved while the arguments are
// evaluated, so it is registered first. The macro ends in a function header, and the braces after
// it become the registration body.
#define IMPLEMENT_USTRUCT(TStruct, Package) \
	UScriptStruct* TStruct::StaticStruct() \
	{ \
		static UScriptStruct* S = ::ReflectionDetail::RegisterNativeStruct<TStruct>(Package, #TStruct, ::ReflectionDetail::SuperStructOf<TStruct>()); \
		return S; \
	} \
	static const bool BF_StructRegistered_##TStruct = (TStruct::StaticStruct(), true); \
	void TStruct::StaticRegisterReflection([[maybe_unused]] UScriptStruct* Owner)

// Reflection of an engine value type that is not declared with the macros above.
#define DECLARE_BASE_STRUCTURE(T) \
	template <> struct TBaseStructure<T> { static UScriptStruct* Get(); };
// T is pasted into identifiers, so it must be a single unqualified name. The body becomes a free
// function, declared ahead because Get() takes its address.
#define IMPLEMENT_BASE_STRUCTURE(T, Package, Name) \
	static void BF_RegisterBase_##T(UScriptStruct* Owner); \
	UScriptStruct* TBaseStructure<T>::Get() \
	{ \
		static UScriptStruct* S = ::ReflectionDetail::RegisterBaseStructure<T>(Package, Name, &BF_RegisterBase_##T); \
		return S; \
	} \
	static const bool BF_BaseRegistered_##T = (TBaseStructure<T>::Get(), true); \
	static void BF_RegisterBase_##T([[maybe_unused]] UScriptStruct* Owner)

// Inside a registration body.
#define BF_PROPERTY(Member, Flags) \
	::ReflectionDetail::AddMemberProperty<decltype(ThisType::Member)>(Owner, #Member, offsetof(ThisType, Member), (EPropertyFlags)(Flags))
// For base structure bodies, which are free functions and so have no ThisType to rely on.
#define BF_BASE_PROPERTY(T, Member, Flags) \
	::ReflectionDetail::AddMemberProperty<decltype(T::Member)>(Owner, #Member, offsetof(T, Member), (EPropertyFlags)(Flags))
// The trailing arguments are the parameter names, one string per parameter and none for the return
// value.
#define BF_FUNCTION(Func, Flags, ...) \
	::ReflectionDetail::AddNativeFunction(Owner, #Func, &ThisType::Func, (EFunctionFlags)(Flags), {__VA_ARGS__})
// Signature is the pointer type that selects one overload, where &ThisType::Func alone would be
// ambiguous.
#define BF_FUNCTION_SIG(Func, Signature, Flags, ...) \
	::ReflectionDetail::AddNativeFunction(Owner, #Func, static_cast<Signature>(&ThisType::Func), (EFunctionFlags)(Flags), {__VA_ARGS__})
#define BF_EVENT(Name, Flags, ...) ::ReflectionDetail::AddEvent<>(Owner, #Name, (EFunctionFlags)(Flags), {})
// Types is a parenthesised list such as (int32, FName); BF_UNPACK strips the parentheses so it can
// serve as template arguments.
#define BF_EVENT_PARAMS(Name, Flags, Types, ...) ::ReflectionDetail::AddEvent<BF_UNPACK Types>(Owner, #Name, (EFunctionFlags)(Flags), {__VA_ARGS__})
#define BF_UNPACK(...) __VA_ARGS__

// Enumerations: DECLARE_UENUM(E) after the enum in its header;
// IMPLEMENT_UENUM(E, "/Script/Pkg", "A", "B", ...) in a source file (values 0, 1, ...).
#define DECLARE_UENUM(E) template <> UEnum* StaticEnum<E>();
// The names are matched to values by position, so the list has to follow the enumeration's order
// without gaps.
#define IMPLEMENT_UENUM(E, Package, ...) \
	template <> UEnum* StaticEnum<E>() \
	{ \
		static UEnum* En = ::ReflectionDetail::RegisterEnum(Package, #E, {__VA_ARGS__}); \
		return En; \
	} \
	static const bool BF_EnumRegistered_##E = (StaticEnum<E>(), true);
