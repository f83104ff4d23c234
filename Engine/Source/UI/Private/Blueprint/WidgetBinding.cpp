/*
 * Resolves a name on a source object once and returns a function that reads the value afresh on
 * each call. FindSourceValue decides between property and variable, the Make functions pick a
 * reader for the type found, and ReadProperty wraps that reader in a weak check of the source.
 * Names and types that do not fit are reported when the getter is made; later trouble shows only
 * as a zero or empty value.
 */
#include "WidgetBinding.h"
#include "Engine/ContentClass.h"
#include "UObject/Property.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include <cerrno>
#include <cstdlib>

namespace
{
// Accepts the text only if all of it is one number: "12.5" gives 12.5, while "12abc" fails because
// parsing stops at the a. Empty text fails too.
bool ParseNumber(const FString& Text, float& Out)
{
	const std::string& S = Text.ToStdString();
	if (S.empty()) return false;
	char* End = nullptr;
	// strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise
	// reject a good number.
	errno = 0;
	const double V = std::strtod(S.c_str(), &End);
	if (End == S.c_str() || *End != '\0' || errno == ERANGE) return false;
	Out = (float)V;
	return true;
}

// The text of a variable: a quoted string comes without its quotes.
FString UnquoteVariable(const FString& Text)
{
	if (Text.Len() < 2 || !Text.StartsWith("\"")) return Text;
	const TCHAR* Buffer = *Text;
	FString Out;
	return PropertyText::ReadToken(Buffer, Out) ? Out : Text;
}

// What Name is on Source: a reflected property (OutProperty set), a content
// variable (OutProperty null, true), or nothing (false, with the reason).
bool FindSourceValue(UObject* Source, FName Name, const FProperty*& OutProperty, FString& OutError)
{
	OutProperty = nullptr;
	if (!Source || Name.IsNone())
	{
		OutError = "nothing to bind to";
		return false;
	}
	// A property is looked for first, so it hides a content variable of the same name.
	OutProperty = Source->GetClass()->FindPropertyByName(Name);
	// Only the success of the lookup counts here; the text is dropped and the getters fetch it
	// again.
	FString Text;
	if (OutProperty || FContentClass::GetVariableText(Source, Name, Text)) return true;
	OutError = FString::Printf("%s has no property or variable %s", *Source->GetClass()->GetName(), *Name.ToString());
	return false;
}

// The weak pointer lets a getter outlive its source without keeping it alive. Read runs only on a
// live object; otherwise T() is returned, which is 0 for a float and empty for a string.
template <typename T, typename TRead>
std::function<T()> ReadProperty(UObject* Source, TRead Read)
{
	return [Weak = TWeakObjectPtr<UObject>(Source), Read]() {
		const UObject* O = Weak.Get();
		return O ? Read(O) : T();
	};
}
}

bool WidgetBinding::MakeFloatGetter(UObject* Source, FName Name, std::function<float()>& OutGetter, FString& OutError)
{
	const FProperty* P = nullptr;
	if (!FindSourceValue(Source, Name, P, OutError)) return false;
	if (!P)
	{
		FString Text;
		float Probe = 0.0f;
		FContentClass::GetVariableText(Source, Name, Text);
		// Parsed once now so that a variable holding no number is refused at binding time, with
		// its text in the message.
		if (!ParseNumber(Text, Probe))
		{
			OutError = FString::Printf("variable %s holds '%s', not a number", *Name.ToString(), *Text);
			return false;
		}
		// Variables are stored as text, so each call parses again. If the text later stops being a
		// number, the getter gives 0.
		OutGetter = ReadProperty<float>(Source, [Name](const UObject* O) {
			FString T;
			float V = 0.0f;
			return FContentClass::GetVariableText(const_cast<UObject*>(O), Name, T) && ParseNumber(T, V) ? V : 0.0f;
		});
		return true;
	}
	// These three property kinds are accepted and converted to float. Large integers can lose
	// their last digits: 16777217 reads as 16777216.
	if (CastField<FFloatProperty>(P))
		OutGetter = ReadProperty<float>(Source, [P](const UObject* O) { return *P->ContainerPtrToValuePtr<float>(O); });
	else if (CastField<FDoubleProperty>(P))
		OutGetter = ReadProperty<float>(Source, [P](const UObject* O) { return (float)*P->ContainerPtrToValuePtr<double>(O); });
	else if (CastField<FIntProperty>(P))
		OutGetter = ReadProperty<float>(Source, [P](const UObject* O) { return (float)*P->ContainerPtrToValuePtr<int32>(O); });
	else
	{
		OutError = FString::Printf("property %s is a %s, not a number", *Name.ToString(), *P->GetCPPType());
		return false;
	}
	return true;
}

// Unlike the float version, this refuses no type: strings and names are read directly, and other
// properties go through their exported text. It fails only when the name is not found.
bool WidgetBinding::MakeTextGetter(UObject* Source, FName Name, std::function<FString()>& OutGetter, FString& OutError)
{
	const FProperty* P = nullptr;
	if (!FindSourceValue(Source, Name, P, OutError)) return false;
	if (!P)
		OutGetter = ReadProperty<FString>(Source, [Name](const UObject* O) {
			FString T;
			return FContentClass::GetVariableText(const_cast<UObject*>(O), Name, T) ? UnquoteVariable(T) : FString();
		});
	else if (CastField<FStrProperty>(P))
		OutGetter = ReadProperty<FString>(Source, [P](const UObject* O) { return *P->ContainerPtrToValuePtr<FString>(O); });
	else if (CastField<FNameProperty>(P))
		OutGetter = ReadProperty<FString>(Source, [P](const UObject* O) { return P->ContainerPtrToValuePtr<FName>(O)->ToString(); });
	else
		OutGetter = ReadProperty<FString>(Source, [P](const UObject* O) { return P->ExportTextString(P->ContainerPtrToValuePtr(static_cast<const void*>(O))); });
	return true;
}
