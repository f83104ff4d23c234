/*
 * Provides delegates that store a weak object and a function name, and find the function by that
 * name when called. The typed templates add a C++ argument list on top of the untyped bases:
 * Execute and Broadcast look the function up, then TParmPacker checks its parameters, fills a
 * block and hands it to ProcessEvent. The DECLARE macros create a distinct class per delegate, and
 * IMPLEMENT_DYNAMIC_DELEGATE gives it a signature getter, built from the base's template arguments
 * and the names listed there.
 */
#pragma once
#include "UObject/Class.h"
#include "UObject/Property.h"
#include "UObject/WeakObjectPtrTemplates.h"

// A dynamic delegate: an object held weakly and a function name, called
// through the reflection system.
class FScriptDelegate
{
public:
	void BindUFunction(UObject* Object, FName FunctionName);
	void Unbind() { Object.Reset(); FunctionName = NAME_None; }
	void Clear() { Unbind(); }
	// Bound: a function name is set, the object still exists and has that function.
	bool IsBound() const;
	// A null Obj matches a delegate whose object resolves to null.
	bool IsBoundToObject(const UObject* Obj) const { return Object.Get(true) == Obj; }
	UObject* GetUObject() const { return Object.Get(); }
	FName GetFunctionName() const { return FunctionName; }
	// Calls the function with a parameter block laid out as its parameters.
	void ProcessDelegate(void* Parms) const;
	FString ToString() const;
	friend bool operator==(const FScriptDelegate& A, const FScriptDelegate& B)
	{
		return A.Object == B.Object && A.FunctionName == B.FunctionName;
	}

protected:
	TWeakObjectPtr<UObject> Object;
	FName FunctionName;
};

class FMulticastScriptDelegate
{
public:
	void AddUnique(const FScriptDelegate& D);
	// Does not look for an equal entry, so a binding added twice is stored twice and called twice.
	void Add(const FScriptDelegate& D) { InvocationList.Add(D); }
	void Remove(const FScriptDelegate& D);
	void Remove(const UObject* Obj, FName FunctionName);
	void RemoveAll(const UObject* Obj);
	void Clear() { InvocationList.Empty(); }
	bool IsBound() const;
	bool Contains(const UObject* Obj, FName FunctionName) const;
	// Counts stored entries without checking them, so entries whose object is gone are included.
	int32 Num() const { return InvocationList.Num(); }
	// Calls every bound entry in order; entries added meanwhile wait for the next call.
	void ProcessMulticastDelegate(void* Parms) const;
	// Compares the lists element by element, so the same bindings in a different order are not
	// equal.
	friend bool operator==(const FMulticastScriptDelegate& A, const FMulticastScriptDelegate& B) { return A.InvocationList == B.InvocationList; }

	TArray<FScriptDelegate> InvocationList;
};

namespace DynamicDelegateDetail
{
	// Packs arguments into a parameter block of the target function, checking
	// that the target's parameters have the argument types.
	template <typename... Args>
	struct TParmPacker
	{
		// Returns false without calling anything if the signature does not fit. Nothing is copied
		// back from the block, so a return value or a changed reference parameter of the target
		// does not reach the caller.
		static bool Call(UObject* Target, UFunction* Func, Args... A)
		{
			TArray<FProperty*> Params;
			// The return value is left out, so a target that returns something can still match.
			for (FProperty* P : Func->GetOwnProperties())
				if (!P->HasAnyPropertyFlags(CPF_ReturnParm)) Params.Add(P);
			if (Params.Num() != (int32)sizeof...(Args)) return Mismatch(Target, Func);
			// The trailing nullptr keeps the array from having zero length when there are no
			// arguments.
			const std::type_info* Types[] = {&typeid(std::decay_t<Args>)..., nullptr};
			// Types must be identical, with no conversion: an int32 argument does not fit an int64
			// parameter. Assign relies on this, because it writes through a pointer to the
			// argument's type.
			for (int32 I = 0; I < Params.Num(); ++I)
				if (Params[I]->GetCppTypeInfo() != *Types[I]) return Mismatch(Target, Func);
			void* Parms = Func->AllocateParms();
			// The comma fold runs left to right, so Index pairs each argument with the parameter
			// at the same position.
			int32 Index = 0;
			(Assign<std::decay_t<Args>>(Params[Index++], Parms, A), ...);
			// The block must live until the call returns, and is then released along with the
			// values in it.
			Target->ProcessEvent(Func, Parms);
			Func->DestroyParms(Parms);
			return true;
		}
		// Uses assignment, so the slot in the block must already hold a constructed T.
		template <typename T> static void Assign(FProperty* P, void* Parms, const T& V) { *P->ContainerPtrToValuePtr<T>(Parms) = V; }
		static bool Mismatch(UObject* Target, UFunction* Func);
	};
	// Declared before Mismatch is defined, because the call in that template does not depend on
	// Args and is looked up at the definition.
	void LogSignatureMismatch(UObject* Target, UFunction* Func);
	template <typename... Args>
	bool TParmPacker<Args...>::Mismatch(UObject* Target, UFunction* Func) { LogSignatureMismatch(Target, Func); return false; }
}

template <typename... Args>
class TDynamicDelegate : public FScriptDelegate
{
public:
	// Does nothing if the object is gone or has no function of that name. The lookup is repeated
	// on each call.
	void Execute(Args... A) const
	{
		UObject* Target = GetUObject();
		UFunction* Func = Target ? Target->FindFunction(FunctionName) : nullptr;
		if (Func) DynamicDelegateDetail::TParmPacker<Args...>::Call(Target, Func, A...);
	}
	void ExecuteIfBound(Args... A) const { if (IsBound()) Execute(A...); }
};

template <typename... Args>
class TDynamicMulticastDelegate : public FMulticastScriptDelegate
{
public:
	// Packs a fresh block for each entry, so what one listener does to its by-value parameters is
	// not seen by the next.
	void Broadcast(Args... A) const
	{
		// Listeners may add or remove bindings while they run, which would disturb a loop over the
		// live list. With the copy, an added entry waits for the next broadcast, and one removed
		// midway is still called this time if its object exists.
		const TArray<FScriptDelegate> Snapshot = InvocationList;
		for (const FScriptDelegate& D : Snapshot)
		{
			UObject* Target = D.GetUObject();
			UFunction* Func = Target ? Target->FindFunction(D.GetFunctionName()) : nullptr;
			if (Func) DynamicDelegateDetail::TParmPacker<Args...>::Call(Target, Func, A...);
		}
	}
	// Goes through AddUnique, so repeating the same binding does not add a second entry.
	void AddDynamicByName(UObject* Obj, FName Func) { FScriptDelegate D; D.BindUFunction(Obj, Func); AddUnique(D); }
	void RemoveDynamicByName(UObject* Obj, FName Func) { Remove(Obj, Func); }
	bool IsAlreadyBoundByName(UObject* Obj, FName Func) const { return Contains(Obj, Func); }
};

namespace DynamicDelegateDetail
{
	// "&UMyClass::OnThing" -> "OnThing"
	FName FunctionNameFromText(const char* Text);
	// Takes the getter and not its result, so a signature need not be built yet when its delegate
	// is registered.
	void RegisterSignature(UFunction* (*Getter)());
	UFunction* MakeSignature(const char* Package, const char* Name, bool bMulticast,
	                         std::initializer_list<const char*> ParamNames, TArray<FProperty*> ParamProps);
}

// Binding by member-function pointer: the pointer's name is the function name.
#define BindDynamic(Object, FuncPtr) BindUFunction(Object, ::DynamicDelegateDetail::FunctionNameFromText(#FuncPtr))
// FuncPtr is turned into text and never evaluated, so it has to be written out as
// &UMyClass::OnThing. The function must also be registered for reflection under that name.
#define AddDynamic(Object, FuncPtr) AddDynamicByName(Object, ::DynamicDelegateDetail::FunctionNameFromText(#FuncPtr))
// Expands to the same call as AddDynamic, which already rejects duplicates.
#define AddUniqueDynamic(Object, FuncPtr) AddDynamicByName(Object, ::DynamicDelegateDetail::FunctionNameFromText(#FuncPtr))
#define RemoveDynamic(Object, FuncPtr) RemoveDynamicByName(Object, ::DynamicDelegateDetail::FunctionNameFromText(#FuncPtr))
#define IsAlreadyBound(Object, FuncPtr) IsAlreadyBoundByName(Object, ::DynamicDelegateDetail::FunctionNameFromText(#FuncPtr))

// Declarations. The reflected name is the type name without its leading F.
#define BF_DYNAMIC_DELEGATE_TYPE(Type, Base, Multicast, ...) \
	class Type : public Base \
	{ \
	public: \
		static UFunction* StaticSignature(); \
		static constexpr bool bIsMulticast = Multicast; \
	};

#define DECLARE_DYNAMIC_DELEGATE(T) BF_DYNAMIC_DELEGATE_TYPE(T, TDynamicDelegate<>, false)
// N1 is not used in the expansion; the reflected parameter names come from
// IMPLEMENT_DYNAMIC_DELEGATE.
#define DECLARE_DYNAMIC_DELEGATE_OneParam(T, P1, N1) BF_DYNAMIC_DELEGATE_TYPE(T, TDynamicDelegate<P1>, false)
// Angle brackets do not shield commas from the preprocessor. BF_COMMA keeps the base type together
// as one macro argument and turns into a real comma afterwards.
#define DECLARE_DYNAMIC_DELEGATE_TwoParams(T, P1, N1, P2, N2) BF_DYNAMIC_DELEGATE_TYPE(T, TDynamicDelegate<P1 BF_COMMA P2>, false)
#define DECLARE_DYNAMIC_DELEGATE_ThreeParams(T, P1, N1, P2, N2, P3, N3) BF_DYNAMIC_DELEGATE_TYPE(T, TDynamicDelegate<P1 BF_COMMA P2 BF_COMMA P3>, false)
#define DECLARE_DYNAMIC_DELEGATE_FiveParams(T, P1, N1, P2, N2, P3, N3, P4, N4, P5, N5) \
	BF_DYNAMIC_DELEGATE_TYPE(T, TDynamicDelegate<P1 BF_COMMA P2 BF_COMMA P3 BF_COMMA P4 BF_COMMA P5>, false)
// The true sets bIsMulticast, which later adds FUNC_MulticastDelegate to the signature.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(T) BF_DYNAMIC_DELEGATE_TYPE(T, TDynamicMulticastDelegate<>, true)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(T, P1, N1) BF_DYNAMIC_DELEGATE_TYPE(T, TDynamicMulticastDelegate<P1>, true)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(T, P1, N1, P2, N2) BF_DYNAMIC_DELEGATE_TYPE(T, TDynamicMulticastDelegate<P1 BF_COMMA P2>, true)
// May follow the macros that mention it, since they are expanded where they are used.
#define BF_COMMA ,

// Definition in one source file, with the parameter names in order:
// IMPLEMENT_DYNAMIC_DELEGATE(FMyDelegate, "/Script/Pkg", "Amount")
#define IMPLEMENT_DYNAMIC_DELEGATE(Type, Package, ...) \
	UFunction* Type::StaticSignature() \
	{ \
		static UFunction* Sig = ::DynamicDelegateDetail::MakeSignatureFor<Type>(Package, #Type, {__VA_ARGS__}); \
		return Sig; \
	} \
	static const bool BF_DelegateRegistered_##Type = (::DynamicDelegateDetail::RegisterSignature(&Type::StaticSignature), true);
