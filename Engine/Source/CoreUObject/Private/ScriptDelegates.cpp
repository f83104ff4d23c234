/*
 * Binds script delegates to an object and a function name, and looks the function up again by name
 * at each call, so no UFunction is cached. A multicast delegate is a list of such bindings.
 * Broadcasting passes one parameter block to each binding in turn through ProcessDelegate, which
 * silently skips a binding whose object no longer resolves or whose function is not found.
 */
#include "UObject/ScriptDelegates.h"
#include "UObject/Reflection.h"

DEFINE_LOG_CATEGORY_STATIC(LogDelegate, Log, All);

void FScriptDelegate::BindUFunction(UObject* InObject, FName InFunctionName)
{
	Object = InObject;
	FunctionName = InFunctionName;
}

bool FScriptDelegate::IsBound() const
{
	UObject* O = Object.Get();
	return O && !FunctionName.IsNone() && O->FindFunction(FunctionName) != nullptr;
}

void FScriptDelegate::ProcessDelegate(void* Parms) const
{
	UObject* O = Object.Get();
	if (!O || FunctionName.IsNone()) return;
	if (UFunction* F = O->FindFunction(FunctionName)) O->ProcessEvent(F, Parms);
}

FString FScriptDelegate::ToString() const
{
	UObject* O = Object.Get();
	return O ? O->GetPathName() + "." + FunctionName.ToString() : FString("None");
}

void FMulticastScriptDelegate::AddUnique(const FScriptDelegate& D)
{
	if (!InvocationList.Contains(D)) InvocationList.Add(D);
}

void FMulticastScriptDelegate::Remove(const FScriptDelegate& D) { InvocationList.Remove(D); }

void FMulticastScriptDelegate::Remove(const UObject* Obj, FName FunctionName)
{
	InvocationList.RemoveAll([&](const FScriptDelegate& D) { return D.IsBoundToObject(Obj) && D.GetFunctionName() == FunctionName; });
}

void FMulticastScriptDelegate::RemoveAll(const UObject* Obj)
{
	InvocationList.RemoveAll([&](const FScriptDelegate& D) { return D.IsBoundToObject(Obj); });
}

bool FMulticastScriptDelegate::IsBound() const
{
	for (const FScriptDelegate& D : InvocationList)
		if (D.IsBound()) return true;
	return false;
}

bool FMulticastScriptDelegate::Contains(const UObject* Obj, FName FunctionName) const
{
	for (const FScriptDelegate& D : InvocationList)
		if (D.IsBoundToObject(Obj) && D.GetFunctionName() == FunctionName) return true;
	return false;
}

void FMulticastScriptDelegate::ProcessMulticastDelegate(void* Parms) const
{
	// Works on a copy because a called function may bind to or unbind from this same delegate,
	// which would change the list during the loop. A binding added meanwhile waits for the next
	// broadcast, and one removed meanwhile is still called in this one.
	const TArray<FScriptDelegate> Snapshot = InvocationList;
	for (const FScriptDelegate& D : Snapshot) D.ProcessDelegate(Parms);
}

void DynamicDelegateDetail::LogSignatureMismatch(UObject* Target, UFunction* Func)
{
	UE_LOG(LogDelegate, Error, "Function %s of %s does not take the delegate's parameters; not called", *Func->GetName(),
	       *Target->GetName());
}

FName DynamicDelegateDetail::FunctionNameFromText(const char* Text)
{
	FString S(Text), L, R;
	// Searching from the end keeps only the last part: "&AMyActor::OnHit" gives "OnHit". Text
	// without "::" is used whole.
	if (S.Split("::", &L, &R, ESearchCase::CaseSensitive, ESearchDir::FromEnd)) S = R;
	return FName(S.TrimStartAndEnd());
}

void DynamicDelegateDetail::RegisterSignature(UFunction* (*Getter)())
{
	FTypeRegistry::Get().RegisterDelegateSignature(Getter());
}
