/*
 * Converts reflected property values to and from text, and walks values for the object references
 * they hold. ImportTextString drives a whole value: it calls the type's ImportText, which takes
 * text off a shared cursor with the PropertyText readers, and then demands that nothing is left.
 * Structs and arrays cut out their parenthesised body and call ImportText again for each member or
 * element, so nesting is handled by recursion. ExportText appends to a string, quoting strings and
 * soft paths so that separators inside them survive. Failure travels back as false plus an
 * optional message.
 */
#include "UObject/Property.h"
#include "UObject/GCObject.h"
#include "UObject/Reflection.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/UObjectGlobals.h"
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <limits>

DEFINE_LOG_CATEGORY_STATIC(LogProperty, Log, All);

namespace
{
// Returns false so that a caller can record the reason and leave in one statement. A null OutError
// means the caller does not want the text.
bool Fail(FString* OutError, const FString& Why)
{
	if (OutError) *OutError = Why;
	return false;
}
}

// ---------------------------------------------------------------------------
// Text helpers

void PropertyText::SkipWhitespace(const TCHAR*& B)
{
	while (*B && std::isspace((unsigned char)*B)) ++B;
}

// Reads one value and leaves B on the character that ended it, or just past a closing double
// quote. An unterminated quoted string is the one case that returns false; an unquoted token may
// come back empty, and the caller's own parsing must judge that.
bool PropertyText::ReadToken(const TCHAR*& B, FString& Out, bool bAllowQuoted)
{
	SkipWhitespace(B);
	Out.Empty();
	if (bAllowQuoted && *B == '"')
	{
		++B;
		std::string S;
		while (*B && *B != '"')
		{
			// The B[1] test keeps a backslash at the very end of the text from stepping over the
			// terminator.
			if (*B == '\\' && B[1])
			{
				++B;
				switch (*B)
				{
				case 'n': S += '\n'; break;
				case 't': S += '\t'; break;
				// An escaped quote or backslash stands for itself, which is what lets QuoteString
				// output be read back.
				default: S += *B; break;
				}
				++B;
				continue;
			}
			S += *B++;
		}
		if (*B != '"') return false;
		++B;
		Out = FString(S);
		return true;
	}
	std::string S;
	// Separators end an unquoted token only at depth zero and outside single quotes. For
	// Foo(1,2),3 the first comma is seen at depth 1 and kept, the closing parenthesis returns to
	// depth 0, and the second comma stops the scan with Foo(1,2).
	int32 Depth = 0;
	bool bInQuote = false;
	while (*B)
	{
		char C = *B;
		// The quote characters stay in the token, so a reference such as Class'/Game/A B' arrives
		// whole, space included, and the resolver strips the wrapper later.
		if (C == '\'') bInQuote = !bInQuote;
		if (!bInQuote)
		{
			if (C == '(') ++Depth;
			else if (C == ')') { if (Depth == 0) break; --Depth; }
			else if (Depth == 0 && (C == ',' || std::isspace((unsigned char)C))) break;
		}
		S += C;
		++B;
	}
	Out = FString(S);
	return true;
}

// Cuts out a balanced parenthesised body without its outer pair and moves B past the closing one.
// From (A=(1,2),B=3) it yields A=(1,2),B=3. If the text does not open with a parenthesis or never
// balances, it returns false and Out is left as it was.
bool PropertyText::ReadGroup(const TCHAR*& B, FString& Out)
{
	SkipWhitespace(B);
	if (*B != '(') return false;
	++B;
	const TCHAR* Start = B;
	int32 Depth = 0;
	bool bInString = false;
	while (*B)
	{
		char C = *B;
		// Parentheses inside double quotes are plain text and must not change the depth, so a
		// member value such as ")" does not end the group.
		if (C == '"' && (B == Start || B[-1] != '\\')) bInString = !bInString;
		else if (!bInString)
		{
			if (C == '(') ++Depth;
			else if (C == ')')
			{
				// Depth counts only the nested pairs, since the opening parenthesis was consumed
				// before the loop; a closing one at zero therefore belongs to the group itself.
				if (Depth == 0)
				{
					Out = FString((int32)(B - Start), Start);
					++B;
					return true;
				}
				--Depth;
			}
		}
		++B;
	}
	return false;
}

// The inverse of the quoted branch of ReadToken: each escape written here must be one that branch
// decodes. A tab needs none, because it is read back literally inside quotes.
FString PropertyText::QuoteString(const FString& S)
{
	std::string R = "\"";
	for (char C : S.ToStdString())
	{
		if (C == '"' || C == '\\') R += '\\';
		if (C == '\n') { R += "\\n"; continue; }
		R += C;
	}
	R += '"';
	return R;
}

// Returns null both for None or empty text and for a class that cannot be found, so a caller that
// must tell them apart has to test for None first, as FClassProperty::ImportText does.
UClass* PropertyText::ResolveClassPath(const FString& InText)
{
	FString Text = InText.TrimStartAndEnd().TrimQuotes();
	int32 Quote;
	// Strips a Type'Path' wrapper. In Class'/Script/Engine.Actor' the first quote is at 5 and the
	// length is 27, so Mid(6, 20) leaves /Script/Engine.Actor.
	if (Text.FindChar('\'', Quote) && Text.EndsWith("'")) Text = Text.Mid(Quote + 1, Text.Len() - Quote - 2);
	if (Text.IsEmpty() || Text.Equals("None", ESearchCase::IgnoreCase)) return nullptr;
	if (UClass* C = FTypeRegistry::Get().FindClass(Text)) return C;
	// The hook is consulted only after the registry has no match, so registered classes take
	// precedence.
	if (FCoreUObjectDelegates::LoadClassHook) return FCoreUObjectDelegates::LoadClassHook(Text);
	return nullptr;
}

// A null result has two meanings, told apart by OutError: untouched for None or empty text, filled
// in when the load fails. Callers must pass an empty string and check it, or a deliberate None
// would look like an error.
UObject* PropertyText::ResolveObjectPath(const FString& InText, UClass* RequiredClass, FString* OutError)
{
	FString Text = InText.TrimStartAndEnd().TrimQuotes();
	if (Text.IsEmpty() || Text.Equals("None", ESearchCase::IgnoreCase)) return nullptr;
	UObject* O = StaticLoadObject(RequiredClass, nullptr, *Text);
	if (!O && OutError) *OutError = "no object " + Text;
	return O;
}

// Imports a value that must fill the whole text, while ImportText may stop early and leave the
// rest to its caller. For an integer, "5 6" reads 5 and is then rejected because 6 remains.
bool FProperty::ImportTextString(const FString& Text, void* Data, FString* OutError) const
{
	// A whole unquoted value is the text itself for strings and names (as config values are).
	FString Trimmed = Text.TrimStartAndEnd();
	if (!Trimmed.StartsWith("\""))
	{
		// Bypassing ReadToken keeps spaces and commas: Hello, world is stored in full, where the
		// token reader would stop at the first comma. Text that starts with a double quote takes
		// the normal route so its escapes are decoded.
		if (const FStrProperty* S = CastField<FStrProperty>(this)) { S->SetPropertyValue(Data, Trimmed); return true; }
		if (const FNameProperty* N = CastField<FNameProperty>(this)) { N->SetPropertyValue(Data, FName(Trimmed)); return true; }
	}
	const TCHAR* B = *Text;
	FString Err;
	if (!ImportText(B, Data, &Err))
	{
		if (OutError) *OutError = Err;
		return false;
	}
	PropertyText::SkipWhitespace(B);
	if (*B) return Fail(OutError, FString("unexpected text after the value: ") + B);
	return true;
}

FString FProperty::ExportTextString(const void* Data) const
{
	FString Out;
	ExportText(Out, Data);
	return Out;
}

// ---------------------------------------------------------------------------
// Scalars

bool FBoolProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString T;
	if (!PropertyText::ReadToken(B, T)) return Fail(OutError, "unterminated text");
	// Matching uses the lowered copy, so ON and True are accepted, while the error message shows
	// the text as it was written.
	FString L = T.ToLower();
	if (L == "true" || L == "1" || L == "yes" || L == "on") SetPropertyValue(Data, true);
	else if (L == "false" || L == "0" || L == "no" || L == "off") SetPropertyValue(Data, false);
	else return Fail(OutError, "not a boolean: " + T);
	return true;
}

void FBoolProperty::ExportText(FString& Out, const void* Data) const { Out += GetPropertyValue(Data) ? "True" : "False"; }

template <typename T>
bool TNumericProperty<T>::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	if constexpr (std::is_floating_point_v<T>)
	{
		double D;
		if (!LexString::TryParseDouble(Tok, D)) return Fail(OutError, "not a number: " + Tok);
		this->SetPropertyValue(Data, (T)D);
	}
	else
	{
		int64 V;
		if (!LexString::TryParseInt(Tok, V)) return Fail(OutError, "not an integer: " + Tok);
		// Parsing goes through int64 and the limits are checked before narrowing, since the cast
		// alone would wrap. For int16, 40000 exceeds 32767 and is refused; for uint16 it fits.
		if (V < (int64)std::numeric_limits<T>::min() || V > (int64)std::numeric_limits<T>::max())
			return Fail(OutError, "integer out of range: " + Tok);
		this->SetPropertyValue(Data, (T)V);
	}
	return true;
}

template <typename T>
void TNumericProperty<T>::ExportText(FString& Out, const void* Data) const
{
	if constexpr (std::is_floating_point_v<T>) Out += FString::SanitizeFloat((double)this->GetPropertyValue(Data));
	else Out += FString::FromInt((int64)this->GetPropertyValue(Data));
}

// The template bodies are in this source file, so a further numeric type needs its own
// instantiation here for other files to link against it.
template class TNumericProperty<int32>;
template class TNumericProperty<int64>;
template class TNumericProperty<uint32>;
template class TNumericProperty<uint16>;
template class TNumericProperty<int16>;
template class TNumericProperty<float>;
template class TNumericProperty<double>;

bool FByteProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	int64 V;
	if (UEnum* E = GetEnum())
	{
		// An enum name is tried first; text that matches none falls through to the plain number
		// parse, so 7 can be accepted even when an enum is attached.
		V = E->GetValueByNameString(Tok);
		if (V != INDEX_NONE) { SetPropertyValue(Data, (uint8)V); return true; }
	}
	if (!LexString::TryParseInt(Tok, V) || V < 0 || V > 255) return Fail(OutError, "not a byte: " + Tok);
	SetPropertyValue(Data, (uint8)V);
	return true;
}

void FByteProperty::ExportText(FString& Out, const void* Data) const
{
	if (UEnum* E = GetEnum())
	{
		FString N = E->GetNameStringByValue(GetPropertyValue(Data));
		if (!N.IsEmpty()) { Out += N; return; }
	}
	// Reached without an enum or when the value has no name; the number written here can be read
	// again by the import's numeric fallback.
	Out += FString::FromInt(GetPropertyValue(Data));
}

FString FEnumProperty::GetCPPType() const { return GetEnum()->GetName(); }

// ElementSize selects how many bytes are read, and SetValue must use the same widths or it would
// touch neighbouring memory. One and two byte values are read as unsigned, so a stored byte of 200
// comes back as 200 and not -56.
int64 FEnumProperty::GetValue(const void* Data) const
{
	switch (ElementSize)
	{
	case 1: return *static_cast<const uint8*>(Data);
	case 2: return *static_cast<const uint16*>(Data);
	case 4: return *static_cast<const int32*>(Data);
	default: return *static_cast<const int64*>(Data);
	}
}

void FEnumProperty::SetValue(void* Data, int64 V) const
{
	switch (ElementSize)
	{
	case 1: *static_cast<uint8*>(Data) = (uint8)V; break;
	case 2: *static_cast<uint16*>(Data) = (uint16)V; break;
	case 4: *static_cast<int32*>(Data) = (int32)V; break;
	default: *static_cast<int64*>(Data) = V; break;
	}
}

bool FEnumProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	int64 V = GetEnum()->GetValueByNameString(Tok);
	if (V == INDEX_NONE) return Fail(OutError, "no value " + Tok + " in " + GetEnum()->GetName());
	SetValue(Data, V);
	return true;
}

void FEnumProperty::ExportText(FString& Out, const void* Data) const
{
	FString N = GetEnum()->GetNameStringByValue(GetValue(Data));
	Out += N.IsEmpty() ? FString::FromInt(GetValue(Data)) : N;
}

bool FNameProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	SetPropertyValue(Data, FName(Tok));
	return true;
}

void FNameProperty::ExportText(FString& Out, const void* Data) const
{
	FString S = GetPropertyValue(Data).ToString();
	// Quotes are added when ReadToken would otherwise cut the name short or find nothing: My Name
	// without them would read back as My.
	bool bPlain = !S.IsEmpty();
	for (char C : S.ToStdString())
		if (std::isspace((unsigned char)C) || C == ',' || C == '(' || C == ')' || C == '"') bPlain = false;
	Out += bPlain ? S : PropertyText::QuoteString(S);
}

bool FStrProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated string");
	SetPropertyValue(Data, Tok);
	return true;
}

void FStrProperty::ExportText(FString& Out, const void* Data) const { Out += PropertyText::QuoteString(GetPropertyValue(Data)); }

// ---------------------------------------------------------------------------
// References

FString FObjectProperty::GetCPPType() const
{
	FString C = "U" + GetPropertyClass()->GetName();
	return bObjectPtr ? "TObjectPtr<" + C + ">" : C + "*";
}

bool FObjectProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	FString Err;
	UObject* O = PropertyText::ResolveObjectPath(Tok, GetPropertyClass(), &Err);
	// A null object with no message is an explicit None and is stored as null. A failed load
	// returns before the write, so the old reference stays.
	if (!O && !Err.IsEmpty()) return Fail(OutError, Err);
	SetObjectPropertyValue(Data, O);
	return true;
}

void FObjectProperty::ExportText(FString& Out, const void* Data) const
{
	UObject* O = GetObjectPropertyValue(Data);
	Out += O ? O->GetPathName() : FString("None");
}

void FObjectProperty::AddReferencedObjects(void* Data, FReferenceCollector& Collector) const
{
	// The slot is accessed as a raw UObject pointer, so whatever declared type the property
	// describes must have that layout.
	Collector.HandleObjectReference(*static_cast<UObject**>(Data));
}

FWeakObjectProperty::FWeakObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* (*InClass)())
	: FProperty(InName, InOffset, InFlags, (int32)sizeof(FWeakObjectPtr), (int32)alignof(FWeakObjectPtr), &typeid(FWeakObjectPtr)),
	  ClassGetter(InClass)
{
}

FString FWeakObjectProperty::GetCPPType() const { return "TWeakObjectPtr<U" + GetPropertyClass()->GetName() + ">"; }
// Placement new starts the lifetime of the value, so Dest must be raw storage; CopyValue assigns
// instead and needs a Dest that is already constructed.
void FWeakObjectProperty::InitializeValue(void* Dest) const { new (Dest) FWeakObjectPtr(); }
void FWeakObjectProperty::CopyValue(void* Dest, const void* Src) const
{
	*static_cast<FWeakObjectPtr*>(Dest) = *static_cast<const FWeakObjectPtr*>(Src);
}
bool FWeakObjectProperty::Identical(const void* A, const void* B) const
{
	return *static_cast<const FWeakObjectPtr*>(A) == *static_cast<const FWeakObjectPtr*>(B);
}
bool FWeakObjectProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	FString Err;
	UObject* O = PropertyText::ResolveObjectPath(Tok, GetPropertyClass(), &Err);
	if (!O && !Err.IsEmpty()) return Fail(OutError, Err);
	*static_cast<FWeakObjectPtr*>(Data) = O;
	return true;
}
void FWeakObjectProperty::ExportText(FString& Out, const void* Data) const
{
	// The export depends on what Get() yields now, so a weak pointer that no longer resolves is
	// written as None, just like one that was never set.
	UObject* O = static_cast<const FWeakObjectPtr*>(Data)->Get();
	Out += O ? O->GetPathName() : FString("None");
}

FString FClassProperty::GetCPPType() const { return "TSubclassOf<U" + GetMetaClass()->GetName() + ">"; }

bool FClassProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	FString T = Tok.TrimQuotes();
	// None has to be handled before the lookup, because ResolveClassPath also returns null for an
	// unknown class and that case must be an error.
	if (T.IsEmpty() || T.Equals("None", ESearchCase::IgnoreCase)) { SetPropertyValue(Data, nullptr); return true; }
	UClass* C = PropertyText::ResolveClassPath(T);
	if (!C) return Fail(OutError, "no class " + T);
	// Both checks come before the write, so a class outside the meta class's hierarchy never
	// reaches the slot.
	if (!C->IsChildOf(GetMetaClass())) return Fail(OutError, "class " + C->GetName() + " is not a " + GetMetaClass()->GetName());
	SetPropertyValue(Data, C);
	return true;
}

void FClassProperty::ExportText(FString& Out, const void* Data) const
{
	UClass* C = GetPropertyValue(Data);
	Out += C ? C->GetPathName() : FString("None");
}

bool FSoftObjectProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	FString T = Tok.TrimQuotes();
	// None becomes an empty path. No lookup is made for other text either, so a path to a missing
	// object still imports successfully.
	if (T.Equals("None", ESearchCase::IgnoreCase)) T.Empty();
	// Assigning through the path member keeps a soft pointer's cache empty until resolved.
	Ops.Destruct(Data);
	// The old value is torn down and rebuilt in place: the slot must hold a live value on entry,
	// and must hold one again before GetPath touches it.
	Ops.Construct(Data);
	GetPath(Data).SetPath(T);
	return true;
}

void FSoftObjectProperty::ExportText(FString& Out, const void* Data) const
{
	const FSoftObjectPath& P = GetPath(Data);
	Out += P.IsNull() ? FString("None") : PropertyText::QuoteString(P.ToString());
}

// ---------------------------------------------------------------------------
// Structures and arrays

bool FStructProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	// The members are parsed from a copy of the group's body, so B is already past the whole
	// struct when the loop starts. Members not mentioned keep their values, and () changes
	// nothing. Members are written as they are read, so a later error does not undo earlier ones.
	FString Body;
	if (!PropertyText::ReadGroup(B, Body)) return Fail(OutError, "expected (Member=Value,...) for " + GetStruct()->GetName());
	const TCHAR* P = *Body;
	UScriptStruct* S = GetStruct();
	for (;;)
	{
		PropertyText::SkipWhitespace(P);
		if (!*P) break;
		const TCHAR* KeyStart = P;
		while (*P && *P != '=' && *P != ',') ++P;
		// Meeting a comma or the end before an equals sign means a value without a member name,
		// which is refused because members are matched by name and not by position.
		if (*P != '=') return Fail(OutError, "expected Member=Value in " + S->GetName());
		FString Key = FString((int32)(P - KeyStart), KeyStart).TrimStartAndEnd();
		++P;
		FProperty* Member = S->FindPropertyByName(FName(Key));
		if (!Member)
		{
			UE_LOG(LogProperty, Warning, "Unknown member %s of %s skipped", *Key, *S->GetName());
			FString Skip;
			PropertyText::SkipWhitespace(P);
			// An unknown member's value still has to be consumed, as a group or as a token, so
			// that the cursor lands on the next comma and the remaining members load.
			if (*P == '(') PropertyText::ReadGroup(P, Skip);
			else PropertyText::ReadToken(P, Skip);
		}
		else
		{
			FString Err;
			// Each level adds its own prefix to the message, so a nested failure reads like
			// Outer.Pos: Inner.Y: not a number: abc.
			if (!Member->ImportText(P, Member->ContainerPtrToValuePtr(Data), &Err))
				return Fail(OutError, S->GetName() + "." + Key + ": " + Err);
		}
		PropertyText::SkipWhitespace(P);
		// The comma is consumed before the end test at the top of the loop, so a trailing comma is
		// accepted.
		if (*P == ',') ++P;
		else if (*P) return Fail(OutError, "expected ',' in " + S->GetName());
	}
	return true;
}

void FStructProperty::ExportText(FString& Out, const void* Data) const
{
	Out += "(";
	bool bFirst = true;
	// Every member is written with its name, so the text can be read back whatever the member
	// order.
	for (FProperty* M : GetStruct()->GetAllProperties())
	{
		if (!bFirst) Out += ",";
		bFirst = false;
		Out += M->GetName() + "=";
		M->ExportText(Out, M->ContainerPtrToValuePtr(Data));
	}
	Out += ")";
}

// Member offsets are relative to the start of the struct, so Data serves as the container. A
// nested struct repeats the walk through its own override.
void FStructProperty::AddReferencedObjects(void* Data, FReferenceCollector& Collector) const
{
	for (FProperty* M : GetStruct()->GetAllProperties())
		if (M->ContainsObjectReference()) M->AddReferencedObjects(M->ContainerPtrToValuePtr(Data), Collector);
}

bool FStructProperty::ContainsObjectReference() const
{
	for (FProperty* M : GetStruct()->GetAllProperties())
		if (M->ContainsObjectReference()) return true;
	return false;
}

bool FArrayProperty::Identical(const void* A, const void* B) const
{
	int32 N = Num(A);
	if (N != Num(B)) return false;
	for (int32 I = 0; I < N; ++I)
		if (!Inner->Identical(GetElement(A, I), GetElement(B, I))) return false;
	return true;
}

bool FArrayProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Body;
	if (!PropertyText::ReadGroup(B, Body)) return Fail(OutError, "expected (Value,...) for an array");
	// The old elements are dropped only once a complete group has been read, so text without one
	// leaves the array alone. After this point an error ends the import with the elements handled
	// so far still in place.
	SetNum(Data, 0);
	const TCHAR* P = *Body;
	for (;;)
	{
		PropertyText::SkipWhitespace(P);
		if (!*P) break;
		int32 I = Num(Data);
		SetNum(Data, I + 1);
		FString Err;
		// The element address is taken after SetNum because growing may move the storage. The
		// index goes into the message: (1,x) for integers gives element 1: not an integer: x.
		if (!Inner->ImportText(P, GetElement(Data, I), &Err)) return Fail(OutError, "element " + FString::FromInt(I) + ": " + Err);
		PropertyText::SkipWhitespace(P);
		if (*P == ',') ++P;
		else if (*P) return Fail(OutError, "expected ',' between array elements");
	}
	return true;
}

void FArrayProperty::ExportText(FString& Out, const void* Data) const
{
	Out += "(";
	for (int32 I = 0; I < Num(Data); ++I)
	{
		if (I) Out += ",";
		Inner->ExportText(Out, GetElement(Data, I));
	}
	Out += ")";
}

void FArrayProperty::AddReferencedObjects(void* Data, FReferenceCollector& Collector) const
{
	// Elements are visited in place through the inner property, so an array of structs reaches the
	// references inside each struct.
	for (int32 I = 0; I < Num(Data); ++I) Inner->AddReferencedObjects(GetElement(Data, I), Collector);
}

// Delegates import as Object.Function (single-cast) or a list of them.
bool FDelegateProperty::ImportText(const TCHAR*& B, void* Data, FString* OutError) const
{
	FString Tok;
	PropertyText::SkipWhitespace(B);
	if (*B == '(')
	{
		// Tok receives the list without its parentheses; the unparenthesised form yields a single
		// token, as ReadToken stops at a comma.
		if (!PropertyText::ReadGroup(B, Tok)) return Fail(OutError, "unterminated delegate list");
	}
	else if (!PropertyText::ReadToken(B, Tok)) return Fail(OutError, "unterminated text");
	TArray<FString> Entries;
	Tok.ParseIntoArray(Entries, ",", true);
	auto Parse = [&](const FString& E, FScriptDelegate& Out) {
		FString ObjPath, Func;
		// Splitting at the last dot leaves dots in the object path intact: /Game/Map.Obj.Func
		// gives /Game/Map.Obj and Func.
		if (!E.TrimStartAndEnd().Split(".", &ObjPath, &Func, ESearchCase::CaseSensitive, ESearchDir::FromEnd)) return false;
		// The target is looked up and not loaded, so it must already exist when the delegate is
		// imported.
		UObject* O = StaticFindObject(nullptr, nullptr, *ObjPath);
		if (!O) return false;
		Out.BindUFunction(O, FName(Func));
		return true;
	};
	if (bMulticast)
	{
		auto& M = *static_cast<FMulticastScriptDelegate*>(Data);
		// The imported list replaces existing bindings. An empty list leaves the delegate cleared
		// and counts as success.
		M.Clear();
		for (const FString& E : Entries)
		{
			FScriptDelegate D;
			if (!Parse(E, D)) return Fail(OutError, "bad delegate " + E);
			// AddUnique keeps a target that is listed twice from being bound twice.
			M.AddUnique(D);
		}
		return true;
	}
	auto& D = *static_cast<FScriptDelegate*>(Data);
	D.Unbind();
	// Unbind has already run, so None or an empty list leaves the delegate unbound and succeeds.
	// Of several entries, a single-cast delegate uses the first.
	if (Entries.Num() == 0 || Entries[0].Equals("None", ESearchCase::IgnoreCase)) return true;
	return Parse(Entries[0], D) ? true : Fail(OutError, "bad delegate " + Tok);
}

void FDelegateProperty::ExportText(FString& Out, const void* Data) const
{
	// Shared by both forms, and writes the Object.Function shape that the import splits at its
	// last dot.
	auto One = [&](const FScriptDelegate& D) {
		UObject* O = D.GetUObject();
		Out += O ? O->GetPathName() + "." + D.GetFunctionName().ToString() : FString("None");
	};
	if (bMulticast)
	{
		const auto& M = *static_cast<const FMulticastScriptDelegate*>(Data);
		Out += "(";
		for (int32 I = 0; I < M.InvocationList.Num(); ++I)
		{
			if (I) Out += ",";
			One(M.InvocationList[I]);
		}
		Out += ")";
	}
	else One(*static_cast<const FScriptDelegate*>(Data));
}
