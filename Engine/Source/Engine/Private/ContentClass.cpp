/*
 * Builds classes from JSON asset descriptors and runs the event scripts they hold.
 * FContentClass::Build resolves the parent, copies its layout, reads variables and defaults, and
 * turns events into functions whose ScriptBody enters RunEvent. RunEvent walks the parsed steps
 * with a frame of Self, parameters and locals; a step resolves its target, then calls a function,
 * sets a value or binds a delegate. Variable declarations are kept per class in Infos, their
 * values per object in the store behind Variables(). A step that fails is logged and skipped, and
 * the event goes on.
 */
#include "EngineTrace.h"
#include "Engine/ContentClass.h"
#include "AssetDescriptor.h"
#include "Misc/PackageName.h"
#include "PropertyImport.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/Reflection.h"
#include <algorithm>
#include <memory>
#include <new>

DEFINE_LOG_CATEGORY_STATIC(LogContentClass, Log, All);

using FJson = nlohmann::ordered_json;

namespace
{
// A typed value owned by the script runtime (locals and variables).
class FScriptValue
{
public:
	FScriptValue() = default;
	// InType must not be null and has to outlive this value, because the raw pointer is used again
	// to destroy the data. The alignment is raised to at least that of max_align_t, and a size of
	// zero to one byte.
	explicit FScriptValue(const FProperty* InType) : Type(InType), Align{std::max<size_t>((size_t)InType->Alignment, alignof(std::max_align_t))}
	{
		Data = ::operator new((size_t)std::max(Type->ElementSize, 1), Align);
		Type->InitializeValue(Data);
	}
	// Ownership of the storage moves with Data. The source keeps its Type, but its null Data turns
	// its later Reset into a no-op, so the value is destroyed once.
	FScriptValue(FScriptValue&& O) noexcept : Type(O.Type), Data(O.Data), Align(O.Align) { O.Data = nullptr; }
	FScriptValue& operator=(FScriptValue&& O) noexcept
	{
		if (this != &O)
		{
			Reset();
			Type = O.Type;
			Data = O.Data;
			Align = O.Align;
			O.Data = nullptr;
		}
		return *this;
	}
	FScriptValue(const FScriptValue&) = delete;
	FScriptValue& operator=(const FScriptValue&) = delete;
	~FScriptValue() { Reset(); }
	void Reset()
	{
		if (!Data) return;
		// The value has to be destroyed before its memory goes, and operator delete must get the
		// same alignment that operator new was given, which is why Align travels with Data in
		// moves.
		Type->DestroyValue(Data);
		::operator delete(Data, Align);
		Data = nullptr;
	}

	const FProperty* Type = nullptr;
	void* Data = nullptr;
	std::align_val_t Align{alignof(std::max_align_t)};
};

// Types that script parameters and variables may name.
FProperty* MakeTypedProperty(const FString& TypeName, FName Name, EPropertyFlags Flags)
{
	using namespace ReflectionDetail;
	// Matching ignores case and outer blanks, so " FVector " and "vector" give the same type. The
	// offset is left at zero: parameters are placed by the caller, while a variable sits alone in
	// its own allocation. The caller owns the result, which is null for an unknown name.
	const FString T = TypeName.TrimStartAndEnd().ToLower();
	if (T == "bool") return CreateProperty<bool>(Name, 0, Flags);
	if (T == "int" || T == "int32") return CreateProperty<int32>(Name, 0, Flags);
	if (T == "int64") return CreateProperty<int64>(Name, 0, Flags);
	if (T == "byte" || T == "uint8") return CreateProperty<uint8>(Name, 0, Flags);
	if (T == "float") return CreateProperty<float>(Name, 0, Flags);
	if (T == "double") return CreateProperty<double>(Name, 0, Flags);
	if (T == "name" || T == "fname") return CreateProperty<FName>(Name, 0, Flags);
	if (T == "string" || T == "fstring") return CreateProperty<FString>(Name, 0, Flags);
	if (T == "object" || T == "uobject") return CreateProperty<UObject*>(Name, 0, Flags);
	if (T == "class") return CreateProperty<TSubclassOf<UObject>>(Name, 0, Flags);
	if (T == "softobject" || T == "softobjectpath") return CreateProperty<FSoftObjectPath>(Name, 0, Flags);
	if (T == "vector" || T == "fvector") return CreateProperty<FVector>(Name, 0, Flags);
	if (T == "vector2d" || T == "fvector2d") return CreateProperty<FVector2D>(Name, 0, Flags);
	if (T == "rotator" || T == "frotator") return CreateProperty<FRotator>(Name, 0, Flags);
	if (T == "quat" || T == "fquat") return CreateProperty<FQuat>(Name, 0, Flags);
	if (T == "linearcolor" || T == "flinearcolor") return CreateProperty<FLinearColor>(Name, 0, Flags);
	return nullptr;
}

// One parsed step. Kind decides which of the fields below carry meaning, and ParseStep refuses
// keys that belong to another kind. Index is the position in the JSON list with rejected steps
// counted too, so log messages match what is written in the descriptor.
struct FScriptStep
{
	enum class EKind : uint8 { Call, Bind, Set };
	EKind Kind = EKind::Call;
	int32 Index = 0;
	FString Target;                               // empty: Self
	FName Name;                                   // function, delegate property or property
	TArray<std::pair<FName, FString>> Args;       // Call
	TArray<std::pair<FName, FName>> Outs;         // Call: out parameter -> local
	FName Result;                                 // Call
	FName Event;                                  // Bind
	FString Value;                                // Set

	const char* KindName() const { return Kind == EKind::Call ? "Call" : Kind == EKind::Bind ? "Bind" : "Set"; }
};

struct FContentEvent
{
	FName Name;
	TArray<FScriptStep> Steps;
	UFunction* Function = nullptr;
};

struct FVariableDecl
{
	FName Name;
	// Stored values keep a raw pointer to this property as their type, so a declaration must not
	// be freed or replaced while an object still has a value made from it.
	std::unique_ptr<FProperty> Type;
	FString DefaultText;
};

// What a content class needs after it is built. Infos and the lambdas on the class and its
// functions share ownership, so the data stays while any of them can still use it.
struct FContentClassInfo
{
	UClass* Class = nullptr;
	FString AssetPath;
	FString Filename;
	FJson Defaults;
	TArray<std::shared_ptr<FVariableDecl>> Variables;
	TArray<std::shared_ptr<FContentEvent>> Events;
};

TMap<const UClass*, std::shared_ptr<FContentClassInfo>>& Infos()
{
	static auto* M = new TMap<const UClass*, std::shared_ptr<FContentClassInfo>>;
	return *M;
}

TMap<FName, std::function<UObject*(UObject*)>>& Targets()
{
	// Built on first use, so RegisterTarget can be called during static initialization, whatever
	// order the files are initialized in. GGameInstanceTarget depends on this.
	static auto* M = new TMap<FName, std::function<UObject*(UObject*)>>;
	return *M;
}

const FVariableDecl* FindVariableDecl(const UClass* Class, FName Name)
{
	// Walks from the class towards the root, so a variable declared in a child hides one of the
	// same name in its parent. Native classes have no entry in Infos and are passed over.
	for (const UClass* C = Class; C; C = C->GetSuperClass())
		if (const std::shared_ptr<FContentClassInfo>* I = Infos().Find(C))
			for (const auto& V : (*I)->Variables)
				if (V->Name == Name) return V.get();
	return nullptr;
}

// Variables live beside their objects (an object's memory is its native
// class's size), one table per object, reported to the collector.
class FVariableStore : public FGCObject
{
public:
	FScriptValue* Find(UObject* Obj, FName Name)
	{
		if (!Obj) return nullptr;
		const FVariableDecl* Decl = FindVariableDecl(Obj->GetClass(), Name);
		// Tested before FindOrAdd, so asking for an undeclared name does not leave an empty table
		// behind for the object.
		if (!Decl) return nullptr;
		TMap<FName, FScriptValue>& Values = ByObject.FindOrAdd(FWeakObjectPtr(Obj));
		if (FScriptValue* V = Values.Find(Name)) return V;
		// The value is made on first access, not with the object, and the default text is imported
		// at that moment. A later read or write finds the stored value and does not apply the
		// default again.
		FScriptValue V(Decl->Type.get());
		if (!Decl->DefaultText.IsEmpty()) PropertyImport::ImportValue(V.Type, V.Data, Decl->DefaultText, nullptr);
		return &Values.Add(Name, std::move(V));
	}
	void AddReferencedObjects(FReferenceCollector& Collector) override
	{
		for (auto It = ByObject.begin(); It != ByObject.end();)
		{
			// The collector's visit doubles as cleanup: the table of a dead object is erased here,
			// which destroys its values. Because erase returns the next iterator, the loop must
			// not advance again on this path.
			if (It->first.IsStale()) { It = ByObject.erase(It); continue; }
			for (auto& [N, V] : It->second)
				if (V.Type->ContainsObjectReference()) V.Type->AddReferencedObjects(V.Data, Collector);
			++It;
		}
	}
	FString GetReferencerName() const override { return "FContentClass variables"; }

private:
	TMap<FWeakObjectPtr, TMap<FName, FScriptValue>> ByObject;
};

FVariableStore& Variables()
{
	static FVariableStore* S = new FVariableStore;
	return *S;
}

// ---------------------------------------------------------------------------
// Running an event

struct FValueRef
{
	// A borrowed view of a value held elsewhere; a null Type means that the name was not found.
	const FProperty* Type = nullptr;
	void* Data = nullptr;
};

// State of one event run. Parms belongs to whoever raised the event and may be null, while Locals
// belong to the frame and are destroyed with it, so locals do not carry over to the next run.
struct FScriptFrame
{
	UObject* Self = nullptr;
	const FContentClassInfo* Info = nullptr;
	const FContentEvent* Event = nullptr;
	void* Parms = nullptr;
	TMap<FName, FScriptValue> Locals;
};

FValueRef FindNamedValue(FScriptFrame& F, FName Name)
{
	// The search order is parameter, local, variable: a parameter Damage hides a variable Damage.
	// The return value is passed over, so a script cannot read it by name.
	if (F.Parms && F.Event->Function)
		for (FProperty* P : F.Event->Function->GetOwnProperties())
			if (P->Name == Name && !P->HasAnyPropertyFlags(CPF_ReturnParm)) return {P, P->ContainerPtrToValuePtr(F.Parms)};
	if (FScriptValue* L = F.Locals.Find(Name)) return {L->Type, L->Data};
	if (FScriptValue* V = Variables().Find(F.Self, Name)) return {V->Type, V->Data};
	return {};
}

// Self or a registered name ("GameInstance"); null when the name is neither.
bool ResolveNamedObject(FScriptFrame& F, const FString& Name, UObject*& Out)
{
	// True with a null Out means that the name is known but has no object at present.
	// ResolveTarget relies on this to report "is none" and not an unknown target.
	if (Name.Equals("Self", ESearchCase::IgnoreCase)) { Out = F.Self; return true; }
	if (const auto* R = Targets().Find(FName(Name))) { Out = (*R)(F.Self); return true; }
	return false;
}

bool AssignValue(const FProperty* Dest, void* DestPtr, const FProperty* Src, const void* SrcPtr, FString& Err)
{
	const FObjectProperty* DO = CastField<FObjectProperty>(Dest);
	const FObjectProperty* SO = CastField<FObjectProperty>(Src);
	if (DO && SO)
	{
		UObject* O = SO->GetObjectPropertyValue(SrcPtr);
		// The object itself is tested, not the declared class of the source. An actor held in a
		// plain object variable can therefore go into an actor parameter, and null fits every
		// object type.
		if (O && !O->IsA(DO->GetPropertyClass()))
		{
			Err = O->GetName() + " is not a " + DO->GetPropertyClass()->GetName();
			return false;
		}
		DO->SetObjectPropertyValue(DestPtr, O);
		return true;
	}
	// Equal C++ types are copied directly, without a detour through text. Object properties are
	// kept out, since two of them can differ in the class they accept and need the check above.
	if (!DO && !SO && Dest->GetCppTypeInfo() == Src->GetCppTypeInfo())
	{
		Dest->CopyValue(DestPtr, SrcPtr);
		return true;
	}
	// Other pairs convert through their text forms (int to float, name to string...).
	return PropertyImport::ImportValue(Dest, DestPtr, Src->ExportTextString(SrcPtr), &Err);
}

bool AssignObject(const FProperty* Dest, void* DestPtr, UObject* Obj, const FString& What, FString& Err)
{
	const FObjectProperty* DO = CastField<FObjectProperty>(Dest);
	if (!DO) { Err = What + " is an object, " + Dest->GetName() + " is not"; return false; }
	// Null passes, so "$GameInstance" clears the destination when there is no game instance.
	if (Obj && !Obj->IsA(DO->GetPropertyClass())) { Err = What + " is not a " + DO->GetPropertyClass()->GetName(); return false; }
	DO->SetObjectPropertyValue(DestPtr, Obj);
	return true;
}

// "$Name" reads a parameter, local or variable ("$Self" and registered names
// give objects); "$$text" is the literal "$text"; anything else is import text.
bool AssignFromText(FScriptFrame& F, const FProperty* Dest, void* DestPtr, const FString& Text, FString& Err)
{
	if (Text.StartsWith("$") && !Text.StartsWith("$$"))
	{
		const FString Name = Text.Mid(1);
		// Values are tried before object names, so a local called GameInstance is read here in
		// preference to the registered target.
		FValueRef V = FindNamedValue(F, FName(Name));
		if (V.Type) return AssignValue(Dest, DestPtr, V.Type, V.Data, Err);
		UObject* Obj = nullptr;
		if (ResolveNamedObject(F, Name, Obj)) return AssignObject(Dest, DestPtr, Obj, Name, Err);
		Err = "no parameter, local or variable " + Name;
		return false;
	}
	return PropertyImport::ImportValue(Dest, DestPtr, Text.StartsWith("$$") ? Text.Mid(1) : Text, &Err);
}

struct FTarget
{
	// Set for a class target too: static functions are run on the default object of the class.
	UObject* Object = nullptr;
	UClass* Class = nullptr; // set for a class target: static functions only
};

bool ResolveTarget(FScriptFrame& F, const FString& InText, FTarget& Out, FString& Err)
{
	const FString T = InText.TrimStartAndEnd();
	// A step without a target acts on Self. Otherwise the text is tried as an object name, a class
	// path, an object path and last a named value. The first form that fits decides, and its
	// failure is final.
	if (T.IsEmpty()) { Out.Object = F.Self; return true; }
	UObject* Named = nullptr;
	if (ResolveNamedObject(F, T, Named))
	{
		if (!IsValid(Named)) { Err = "the target " + T + " is none"; return false; }
		Out.Object = Named;
		return true;
	}
	// This has to come before the general slash case, because class paths begin with a slash as
	// well. /Script/Engine.GameplayStatics and /Game/Door.Door_C are classes, while
	// /Game/Door.Door is loaded as an object.
	if (T.StartsWith("/Script/") || (T.StartsWith("/") && T.EndsWith("_C")))
	{
		Out.Class = PropertyText::ResolveClassPath(T);
		if (!Out.Class) { Err = "no class " + T; return false; }
		Out.Object = Out.Class->GetDefaultObject();
		return Out.Object != nullptr;
	}
	if (T.StartsWith("/"))
	{
		Out.Object = StaticLoadObject(nullptr, nullptr, *T);
		if (!IsValid(Out.Object)) { Err = "no object " + T; return false; }
		return true;
	}
	// The dollar sign is optional here: Door and $Door look up the same parameter, local or
	// variable.
	const FString Name = T.StartsWith("$") ? T.Mid(1) : T;
	FValueRef V = FindNamedValue(F, FName(Name));
	if (!V.Type) { Err = "unknown target " + T; return false; }
	const FObjectProperty* OP = CastField<FObjectProperty>(V.Type);
	if (!OP) { Err = "the target " + T + " is not an object"; return false; }
	Out.Object = OP->GetObjectPropertyValue(V.Data);
	if (!IsValid(Out.Object)) { Err = "the target " + T + " is none"; return false; }
	return true;
}

void StoreNamed(FScriptFrame& F, FName Name, const FProperty* Type, const void* Data)
{
	FString Err;
	// A variable declared for Self takes the value ahead of a local, converted to its declared
	// type. A failed conversion is logged here and does not fail the step, because the call has
	// already been made.
	if (FScriptValue* Var = Variables().Find(F.Self, Name))
	{
		if (!AssignValue(Var->Type, Var->Data, Type, Data, Err))
			UE_LOG(LogContentClass, Error, "%s: event %s: cannot store into variable %s: %s", *F.Info->AssetPath, *F.Event->Name.ToString(),
			       *Name.ToString(), *Err);
		return;
	}
	// The local takes the type of the callee's property and keeps pointing to it, so that property
	// must outlive the frame. Storing under the same name again replaces the local, even with
	// another type.
	FScriptValue V(Type);
	Type->CopyValue(V.Data, Data);
	F.Locals.Add(Name, std::move(V));
}

FProperty* FindParam(UFunction* Fn, FName Name)
{
	for (FProperty* P : Fn->GetOwnProperties())
		if (P->Name == Name && !P->HasAnyPropertyFlags(CPF_ReturnParm)) return P;
	return nullptr;
}

// Frees a parameter block on every way out of RunCall, including the early returns for bad
// arguments. Fn must be the function that allocated Parms, since it knows which values to destroy.
struct FParmsGuard
{
	UFunction* Fn;
	void* Parms;
	~FParmsGuard() { Fn->DestroyParms(Parms); }
};

bool RunCall(FScriptFrame& F, const FScriptStep& S, FString& Err)
{
	FTarget T;
	if (!ResolveTarget(F, S.Target, T, Err)) return false;
	// The default object is also set for a class target, so Class has to be asked first; otherwise
	// the static-only rule below could not be applied.
	UFunction* Fn = T.Class ? T.Class->FindFunctionByName(S.Name) : T.Object->FindFunction(S.Name);
	if (!Fn) { Err = "no function " + S.Name.ToString() + " on " + (T.Class ? T.Class : T.Object->GetClass())->GetName(); return false; }
	if (T.Class && !Fn->HasAnyFunctionFlags(FUNC_Static)) { Err = S.Name.ToString() + " is not static: call it on an object"; return false; }
	FParmsGuard G{Fn, Fn->AllocateParms()};
	for (const auto& [PName, Text] : S.Args)
	{
		FProperty* P = FindParam(Fn, PName);
		if (!P) { Err = Fn->GetName() + " has no parameter " + PName.ToString(); return false; }
		// A separate error text lets the parameter name be put in front of the reason, as in
		// "argument Speed: ...".
		FString AErr;
		if (!AssignFromText(F, P, P->ContainerPtrToValuePtr(G.Parms), Text, AErr)) { Err = "argument " + PName.ToString() + ": " + AErr; return false; }
	}
	// A world-context parameter left out is Self, as script graphs fill it.
	static const FName WorldContext("WorldContextObject");
	if (FProperty* P = FindParam(Fn, WorldContext))
		if (!S.Args.ContainsByPredicate([](const auto& A) { return A.first == WorldContext; }))
			if (const FObjectProperty* OP = CastField<FObjectProperty>(P)) OP->SetObjectPropertyValue(P->ContainerPtrToValuePtr(G.Parms), F.Self);
	T.Object->ProcessEvent(Fn, G.Parms);
	// Results are copied out between the call and the guard's cleanup. With "Result": "H", later
	// steps can read the value as $H. A missing return value or out parameter only warns, because
	// the function has already run and the step counts as done.
	if (!S.Result.IsNone())
	{
		if (FProperty* R = Fn->GetReturnProperty()) StoreNamed(F, S.Result, R, R->ContainerPtrToValuePtr(G.Parms));
		else UE_LOG(LogContentClass, Warning, "%s: event %s, step %d: %s returns nothing to store in %s", *F.Info->AssetPath,
		            *F.Event->Name.ToString(), S.Index, *Fn->GetName(), *S.Result.ToString());
	}
	for (const auto& [PName, Local] : S.Outs)
	{
		FProperty* P = FindParam(Fn, PName);
		if (P && P->HasAnyPropertyFlags(CPF_OutParm)) StoreNamed(F, Local, P, P->ContainerPtrToValuePtr(G.Parms));
		else UE_LOG(LogContentClass, Warning, "%s: event %s, step %d: %s has no out parameter %s", *F.Info->AssetPath,
		            *F.Event->Name.ToString(), S.Index, *Fn->GetName(), *PName.ToString());
	}
	return true;
}

bool RunSet(FScriptFrame& F, const FScriptStep& S, FString& Err)
{
	FTarget T;
	if (!ResolveTarget(F, S.Target, T, Err)) return false;
	if (T.Class) { Err = "a class is not an object to set properties on"; return false; }
	// A reflected property wins over a script variable of the same name. The target may be another
	// object, in which case that object's own variables are searched, while "$" names in the value
	// are still read from this frame.
	if (FProperty* P = T.Object->GetClass()->FindPropertyByName(S.Name))
		return AssignFromText(F, P, P->ContainerPtrToValuePtr(static_cast<void*>(T.Object)), S.Value, Err);
	if (FScriptValue* Var = Variables().Find(T.Object, S.Name)) return AssignFromText(F, Var->Type, Var->Data, S.Value, Err);
	Err = T.Object->GetClass()->GetName() + " has no property or variable " + S.Name.ToString();
	return false;
}

bool RunBind(FScriptFrame& F, const FScriptStep& S, FString& Err)
{
	FTarget T;
	if (!ResolveTarget(F, S.Target, T, Err)) return false;
	if (T.Class) { Err = "a class has no delegates to bind"; return false; }
	const FDelegateProperty* P = CastField<FDelegateProperty>(T.Object->GetClass()->FindPropertyByName(S.Name));
	if (!P) { Err = T.Object->GetClass()->GetName() + " has no delegate " + S.Name.ToString(); return false; }
	// The event is looked up on Self and not on the target: the target owns the delegate, and Self
	// is called back when it fires.
	UFunction* Ev = F.Self->FindFunction(S.Event);
	if (!Ev) { Err = "no event " + S.Event.ToString() + " on " + F.Self->GetClass()->GetName(); return false; }
	// Compared before binding, because the delegate passes its parameter block to the event as it
	// is, and a different layout would be read wrongly.
	if (!Ev->IsSignatureCompatibleWith(P->GetSignature()))
	{
		Err = "the parameters of " + S.Event.ToString() + " differ from those of " + P->GetSignature()->GetName();
		return false;
	}
	void* Data = P->ContainerPtrToValuePtr(static_cast<void*>(T.Object));
	FScriptDelegate D;
	D.BindUFunction(F.Self, S.Event);
	// Running the same Bind again leaves one entry in a multicast delegate. A single delegate
	// holds one binding, so the new one replaces whatever was there.
	if (P->IsMulticast()) static_cast<FMulticastScriptDelegate*>(Data)->AddUnique(D);
	else *static_cast<FScriptDelegate*>(Data) = D;
	return true;
}

void RunEvent(const FContentClassInfo* Info, const FContentEvent* Ev, UObject* Self, void* Parms)
{
	// Events that raise each other without end stop here instead of overflowing the stack.
	thread_local int32 Depth = 0;
	if (Depth >= 64)
	{
		UE_LOG(LogContentClass, Error, "%s: event %s: content events nested too deeply; not run", *Info->AssetPath, *Ev->Name.ToString());
		return;
	}
	// Must be matched by the decrement at the end. A return added between the two would leave the
	// count raised for this thread, and after 64 such runs no event would start on it.
	++Depth;
	FEngineTrace::Event("ContentEvent", {{"object", *Self->GetName()}, {"name", *Ev->Name.ToString()}});
	FScriptFrame F;
	F.Self = Self;
	F.Info = Info;
	F.Event = Ev;
	F.Parms = Parms;
	for (const FScriptStep& S : Ev->Steps)
	{
		// An earlier step may have destroyed Self, for example by calling a function that removes
		// it; the remaining steps are then dropped without an error.
		if (!IsValid(Self)) break;
		FString Err;
		bool bOk = false;
		switch (S.Kind)
		{
		case FScriptStep::EKind::Call: bOk = RunCall(F, S, Err); break;
		case FScriptStep::EKind::Set: bOk = RunSet(F, S, Err); break;
		case FScriptStep::EKind::Bind: bOk = RunBind(F, S, Err); break;
		}
		if (!bOk)
			UE_LOG(LogContentClass, Error, "%s: event %s, step %d (%s %s): %s; step skipped", *Info->AssetPath, *Ev->Name.ToString(), S.Index,
			       S.KindName(), *S.Name.ToString(), *Err);
	}
	--Depth;
}

// ---------------------------------------------------------------------------
// Building a class

FString JsonString(const FJson& J, const char* Key)
{
	auto It = J.find(Key);
	// A missing key and a value that is not a string both read as empty, so callers treat
	// "Parent": 5 like no parent at all.
	return It != J.end() && It->is_string() ? FString(It->get<std::string>()) : FString();
}

bool ParseStep(const FJson& J, int32 Index, FScriptStep& Out, FString& Err)
{
	if (!J.is_object()) { Err = "a step is a JSON object"; return false; }
	Out.Index = Index;
	// The kind is settled in a pass of its own because keys may come in any order, and the loop
	// after it needs Kind to judge the others. A step with both Call and Set counts 2 and one with
	// neither counts 0; both are refused.
	int32 Kinds = 0;
	for (const char* K : {"Call", "Bind", "Set"})
	{
		auto It = J.find(K);
		if (It == J.end()) continue;
		++Kinds;
		if (!It->is_string()) { Err = FString(K) + " names a function or property as a string"; return false; }
		Out.Name = FName(FString(It->get<std::string>()));
		// The first letter is enough to tell the three key names apart.
		Out.Kind = K[0] == 'C' ? FScriptStep::EKind::Call : K[0] == 'B' ? FScriptStep::EKind::Bind : FScriptStep::EKind::Set;
	}
	if (Kinds != 1) { Err = "a step has exactly one of \"Call\", \"Bind\" and \"Set\""; return false; }
	// A key that does not belong to the kind ends in the last branch, so "Event" in a Call step is
	// an error. A Result or Event that is not a string ends there too.
	for (const auto& [K, V] : J.items())
	{
		if (K == "Call" || K == "Bind" || K == "Set") continue;
		if (K == "Target") { if (!V.is_string()) { Err = "Target is a string"; return false; } Out.Target = FString(V.get<std::string>()); }
		else if (K == "Args" && Out.Kind == FScriptStep::EKind::Call)
		{
			if (!V.is_object()) { Err = "Args is an object of parameter values"; return false; }
			// Arguments stay text until the step runs, since the parameter types are known only
			// once the target and its function have been found.
			for (const auto& [A, AV] : V.items()) Out.Args.Add({FName(FString(A)), AssetDescriptorText::ToImportText(AV)});
		}
		else if (K == "Out" && Out.Kind == FScriptStep::EKind::Call)
		{
			if (!V.is_object()) { Err = "Out is an object of parameter -> local names"; return false; }
			for (const auto& [A, AV] : V.items())
				if (AV.is_string()) Out.Outs.Add({FName(FString(A)), FName(FString(AV.get<std::string>()))});
		}
		else if (K == "Result" && Out.Kind == FScriptStep::EKind::Call && V.is_string()) Out.Result = FName(FString(V.get<std::string>()));
		else if (K == "Event" && Out.Kind == FScriptStep::EKind::Bind && V.is_string()) Out.Event = FName(FString(V.get<std::string>()));
		else if (K == "Value" && Out.Kind == FScriptStep::EKind::Set) Out.Value = AssetDescriptorText::ToImportText(V);
		else { Err = "unexpected key \"" + FString(K) + "\" for a " + Out.KindName() + " step"; return false; }
	}
	if (Out.Kind == FScriptStep::EKind::Bind && Out.Event.IsNone()) { Err = "a Bind step names its \"Event\""; return false; }
	// The JSON is asked directly, because an empty Out.Value could also come from a Value that was
	// given.
	if (Out.Kind == FScriptStep::EKind::Set && !J.contains("Value")) { Err = "a Set step has a \"Value\""; return false; }
	return true;
}

// The function shares the parameter records of Source; content classes are
// never freed, so the shared records are never deleted twice.
void ShareParameters(UFunction* F, const UFunction* Source)
{
	for (FProperty* P : Source->GetOwnProperties())
	{
		// AddProperty may make F the owner, so the previous owner is put back and the record still
		// belongs to Source.
		UStruct* Owner = P->Owner;
		F->AddProperty(P);
		P->Owner = Owner;
	}
	// The sizes are copied and not computed, because the shared records keep the offsets they have
	// in Source.
	F->ParmsSize = Source->ParmsSize;
	F->PropertiesSize = Source->PropertiesSize;
	F->MinAlignment = Source->MinAlignment;
	F->ReturnValueOffset = Source->ReturnValueOffset;
}

UFunction* MakeEventFunction(FContentClassInfo& Info, UClass* Parent, const FString& Name, const FJson& Def, const FString& Where)
{
	// Parameters come from the first source that applies: a parent event of the same name, a named
	// delegate signature, or the Params object. Null is returned only when the name belongs to a
	// parent function that is not an event. Other mistakes are logged and still give a usable
	// event with fewer or no parameters.
	UFunction* F = new UFunction;
	F->Name = FName(Name);
	F->Package = Info.Class->Package;
	if (UFunction* Base = Parent->FindFunctionByName(F->Name))
	{
		if (!Base->HasAnyFunctionFlags(FUNC_Event | FUNC_BlueprintEvent))
		{
			UE_LOG(LogContentClass, Error, "%s: %s: %s of %s is not an event; content cannot implement it", *Info.Filename, *Where, *Name,
			       *Parent->GetName());
			delete F;
			return nullptr;
		}
		if (Def.is_object() && (Def.contains("Params") || Def.contains("Signature")))
			UE_LOG(LogContentClass, Warning, "%s: %s: the parameters of %s come from %s; Params/Signature ignored", *Info.Filename, *Where,
			       *Name, *Parent->GetName());
		// The override runs a script body, so it must not carry over the native flag that the
		// parent's function may have.
		F->FunctionFlags = Base->FunctionFlags & ~FUNC_Native;
		F->SuperStruct = Base;
		ShareParameters(F, Base);
		return F;
	}
	F->FunctionFlags = FUNC_Event | FUNC_BlueprintEvent | FUNC_BlueprintCallable | FUNC_Public;
	const FString Sig = Def.is_object() ? JsonString(Def, "Signature") : FString();
	if (!Sig.IsEmpty())
	{
		UFunction* S = FTypeRegistry::Get().FindDelegateSignature(Sig);
		if (!S)
		{
			UE_LOG(LogContentClass, Error, "%s: %s.Signature: no delegate signature %s; the event takes no parameters", *Info.Filename, *Where, *Sig);
			return F;
		}
		ShareParameters(F, S);
		return F;
	}
	// For a plain list of steps It is set equal to Def.end(), so one test covers both a missing
	// Params key and a definition that cannot have one.
	auto It = Def.is_object() ? Def.find("Params") : Def.end();
	if (It == Def.end()) return F;
	// ordered_json keeps the order of the file, so parameters are laid out as written. An unknown
	// type takes no space, and the parameters after it move up.
	ReflectionDetail::FParamLayout Layout;
	if (It->is_object())
		for (const auto& [PName, PType] : It->items())
		{
			FProperty* P = PType.is_string() ? MakeTypedProperty(FString(PType.get<std::string>()), FName(FString(PName)), CPF_Parm) : nullptr;
			if (!P)
			{
				UE_LOG(LogContentClass, Error, "%s: %s.Params.%s: unknown parameter type %s; parameter left out", *Info.Filename, *Where,
				       PName.c_str(), PType.dump().c_str());
				continue;
			}
			P->Offset = Layout.Place(P->ElementSize, P->Alignment);
			F->AddProperty(P);
		}
	else UE_LOG(LogContentClass, Error, "%s: %s.Params: expected an object of name -> type", *Info.Filename, *Where);
	ReflectionDetail::FinishFunction(F, Layout);
	return F;
}

void ReadVariables(FContentClassInfo& Info, const FJson& Vars)
{
	// Build passes null when the descriptor has no Variables key, which is not an error.
	if (Vars.is_null()) return;
	if (!Vars.is_object())
	{
		UE_LOG(LogContentClass, Error, "%s: Variables: expected an object of name -> type", *Info.Filename);
		return;
	}
	for (const auto& [Name, Def] : Vars.items())
	{
		FString Type, Default;
		// Two forms are accepted: "Health": "float", or {"Type": "float", "Default": 100}.
		// Anything else leaves Type empty, which MakeTypedProperty does not know, so it is
		// reported with the unknown types below.
		if (Def.is_string()) Type = FString(Def.get<std::string>());
		else if (Def.is_object())
		{
			Type = JsonString(Def, "Type");
			if (Def.contains("Default")) Default = AssetDescriptorText::ToImportText(Def["Default"]);
		}
		auto V = std::make_shared<FVariableDecl>();
		V->Name = FName(FString(Name));
		V->Type.reset(MakeTypedProperty(Type, V->Name, CPF_None));
		V->DefaultText = Default;
		if (!V->Type)
		{
			UE_LOG(LogContentClass, Error, "%s: Variables.%s: unknown type '%s'; variable left out", *Info.Filename, Name.c_str(), *Type);
			continue;
		}
		Info.Variables.Add(V);
	}
}
}

UClass* FContentClass::Build(const FAssetDescriptor& D)
{
	const FString ShortName = FPackageName::GetShortName(D.PackageName);
	// /Game/Props/Door gives the class path /Game/Props/Door.Door_C.
	const FString ClassPath = D.PackageName + "." + ShortName + "_C";
	// Building is done once per package: a second call returns the registered class without
	// looking at the descriptor again.
	for (UClass* Existing : FTypeRegistry::Get().GetClassesInPackage(FName(D.PackageName)))
		if (Existing->GetName() == ShortName + "_C") return Existing;

	const FString ParentPath = JsonString(D.Json, "Parent");
	UClass* Parent = ParentPath.IsEmpty() ? nullptr : PropertyText::ResolveClassPath(ParentPath);
	if (!Parent)
	{
		UE_LOG(LogContentClass, Error, "%s: Parent: no class '%s'; the content class is not built", *D.Filename, *ParentPath);
		return nullptr;
	}

	auto Info = std::make_shared<FContentClassInfo>();
	UClass* C = new UClass;
	C->Name = FName(ShortName + "_C");
	C->Package = FName(D.PackageName);
	C->SuperStruct = Parent;
	C->ClassFlags = (Parent->ClassFlags & CLASS_Inherit) | CLASS_CompiledFromBlueprint | CLASS_Constructed;
	C->ClassWithin = Parent->ClassWithin;
	// The sizes are the parent's unchanged, since script variables are stored beside the object
	// and add no bytes to it.
	C->NativeSize = Parent->NativeSize;
	C->NativeAlignment = Parent->NativeAlignment;
	C->PropertiesSize = Parent->PropertiesSize;
	C->MinAlignment = Parent->MinAlignment;
	// MakeEventFunction takes the package from Info->Class and the file name for its messages from
	// Info->Filename, so these must be set before the events are read.
	Info->Class = C;
	Info->AssetPath = ClassPath;
	Info->Filename = D.Filename;

	for (const auto& [K, V] : D.Json.items())
		if (K != "Class" && K != "Parent" && K != "Defaults" && K != "Events" && K != "Variables")
			UE_LOG(LogContentClass, Warning, "%s: unknown key \"%s\" ignored", *D.Filename, K.c_str());

	ReadVariables(*Info, D.Json.contains("Variables") ? D.Json["Variables"] : FJson());
	// Kept as JSON and applied through ApplyContentDefaults when a defaults object is handed to
	// it.
	if (D.Json.contains("Defaults")) Info->Defaults = D.Json["Defaults"];

	const FJson Events = D.Json.contains("Events") ? D.Json["Events"] : FJson::object();
	if (!Events.is_object()) UE_LOG(LogContentClass, Error, "%s: Events: expected an object of event name -> steps", *D.Filename);
	else
		for (const auto& [Name, Def] : Events.items())
		{
			const FString Where = "Events." + FString(Name);
			// An event is either a bare list of steps or an object with a Steps key. Steps points
			// into Events in both cases, so Events must stay alive through the loop.
			const FJson* Steps = &Def;
			if (Def.is_object())
			{
				auto It = Def.find("Steps");
				// Static because Steps still points to it after this block ends. An object without
				// Steps is thus a valid event that does nothing.
				static const FJson Empty = FJson::array();
				Steps = It != Def.end() ? &*It : &Empty;
			}
			if (!Steps->is_array())
			{
				UE_LOG(LogContentClass, Error, "%s: %s: an event is a list of steps or {\"Params\", \"Steps\"}; event left out", *D.Filename, *Where);
				continue;
			}
			UFunction* F = MakeEventFunction(*Info, Parent, FString(Name), Def, Where);
			if (!F) continue;
			auto Ev = std::make_shared<FContentEvent>();
			Ev->Name = F->Name;
			Ev->Function = F;
			int32 Index = 0;
			for (const FJson& SJ : *Steps)
			{
				FScriptStep S;
				FString Err;
				if (ParseStep(SJ, Index, S, Err)) Ev->Steps.Add(std::move(S));
				else UE_LOG(LogContentClass, Error, "%s: %s.Steps[%d]: %s; step left out", *D.Filename, *Where, Index, *Err);
				// Advanced for rejected steps as well, so that the number in a message is the
				// step's place in the file.
				++Index;
			}
			const FContentClassInfo* RawInfo = Info.get();
			// Info and Ev are captured as shared pointers to keep them alive for as long as the
			// function can be run; RunEvent itself works with the raw ones.
			F->ScriptBody = [Info, Ev, RawInfo](UObject* Self, void* Parms) { RunEvent(RawInfo, Ev.get(), Self, Parms); };
			C->AddFunction(F);
			Info->Events.Add(Ev);
		}

	// This hook, the Infos entry and the registration all come before the default object is made
	// below, so that making it can already use the content defaults and variables.
	C->ApplyContentDefaults = [Info](UObject* Defaults) { PropertyImport::ApplyJsonProperties(Defaults, Info->Defaults, Info->Filename, "Defaults"); };
	Infos().Add(C, Info);
	FTypeRegistry::Get().RegisterClass(C);
	CreatePackage(*D.PackageName)->bIsFullyLoaded = true;
	// Made now, so that bad defaults are reported with the load.
	C->GetDefaultObject();
	return C;
}

bool FContentClass::IsContentClass(const UClass* Class)
{
	return Class && Infos().Contains(Class);
}

void FContentClass::RegisterTarget(FName Name, std::function<UObject*(UObject* Self)> Resolver)
{
	Targets().Add(Name, std::move(Resolver));
}

bool FContentClass::GetVariableText(UObject* Object, FName Name, FString& OutText)
{
	// Find creates a declared variable that has not been touched yet, so this reports its default
	// and not a failure. False means a null object or an undeclared name.
	FScriptValue* V = Variables().Find(Object, Name);
	if (!V) return false;
	OutText = V->Type->ExportTextString(V->Data);
	return true;
}

bool FContentClass::SetVariableText(UObject* Object, FName Name, const FString& Text)
{
	FScriptValue* V = Variables().Find(Object, Name);
	// False covers both an undeclared variable and text that does not convert to its type; the
	// reason is not passed on.
	return V && PropertyImport::ImportValue(V->Type, V->Data, Text, nullptr);
}

namespace
{
// The game instance of Self's world, through the same reflected statics that script graphs use.
UObject* GameInstanceOf(UObject* Self)
{
	// Looked up on each call and not at registration, which happens during static initialization,
	// when the class may not be known yet. A missing class, function or object return value gives
	// null.
	UClass* Statics = FTypeRegistry::Get().FindClass("/Script/Engine.GameplayStatics");
	UFunction* Fn = Statics ? Statics->FindFunctionByName(FName("GetGameInstance")) : nullptr;
	const FObjectProperty* Ret = Fn ? CastField<FObjectProperty>(Fn->GetReturnProperty()) : nullptr;
	if (!Ret) return nullptr;
	void* Parms = Fn->AllocateParms();
	if (FProperty* P = FindParam(Fn, FName("WorldContextObject")))
		if (const FObjectProperty* OP = CastField<FObjectProperty>(P)) OP->SetObjectPropertyValue(P->ContainerPtrToValuePtr(Parms), Self);
	Statics->GetDefaultObject()->ProcessEvent(Fn, Parms);
	// The result has to be read before DestroyParms, which ends the life of the block that holds
	// it.
	UObject* Out = Ret->GetObjectPropertyValue(Ret->ContainerPtrToValuePtr(Parms));
	Fn->DestroyParms(Parms);
	return Out;
}

// Initializing this constant is what registers the target at startup; the comma expression only
// supplies its value.
const bool GGameInstanceTarget = (FContentClass::RegisterTarget(FName("GameInstance"), &GameInstanceOf), true);
}
