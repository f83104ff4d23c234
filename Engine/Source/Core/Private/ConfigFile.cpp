/*
 * Parses ini text into named sections of multi-valued keys and converts the stored text when it is
 * read. Each line is trimmed and then taken as a comment, a section header or a key operation,
 * whose prefix decides how the value merges with those already present. Reading several files into
 * one object therefore layers them in call order. A malformed line is logged, counted and skipped
 * while the rest still applies. The typed getters parse the text on each call, and warn and return
 * false when it does not fit.
 */
#include "Misc/ConfigFile.h"
#include "Logging/LogMacros.h"
#include "Misc/FileHelper.h"
#include "Misc/Parse.h"

namespace
{
// What a line does to its key: no prefix replaces all values, '+' adds if absent, '.' adds even a
// duplicate, '-' removes a value and '!' empties the key.
enum class EOp { Set, AddUnique, Add, Remove, Clear };

// Reads a quoted value starting at Text[0] == '"'. Escapes: \" \\ \n \t \r;
// any other backslash is kept. Fails on a missing closing quote or text after it.
bool ParseQuoted(const FString& Text, FString& Out, const char*& OutError)
{
	Out.Empty();
	int32 I = 1;
	for (; I < Text.Len(); ++I)
	{
		const char C = Text[I];
		if (C == '"') break;
		if (C == '\\' && I + 1 < Text.Len())
		{
			const char N = Text[I + 1];
			const char R = N == 'n' ? '\n' : N == 't' ? '\t' : N == 'r' ? '\r' : (N == '"' || N == '\\') ? N : 0;
			// R is 0 for an unknown escape, so the backslash and the character after it are both
			// kept: \d stays \d.
			if (R) { Out += R; ++I; continue; }
		}
		Out += C;
	}
	if (I >= Text.Len()) { OutError = "unterminated quoted string"; return false; }
	// The closing quote must be the last character. In "a" b it sits at index 2 while the last
	// index is 4, so the text is refused.
	if (I != Text.Len() - 1) { OutError = "text after the closing quote"; return false; }
	return true;
}

// Struct text stays as written, but must be balanced and have closed quotes.
bool CheckStructText(const FString& Text, const char*& OutError)
{
	int32 Depth = 0;
	bool bInQuotes = false;
	for (int32 I = 0; I < Text.Len(); ++I)
	{
		const char C = Text[I];
		if (bInQuotes)
		{
			// Steps over the escaped character, so that \" does not end the string.
			if (C == '\\') ++I;
			else if (C == '"') bInQuotes = false;
			continue;
		}
		if (C == '"') bInQuotes = true;
		else if (C == '(') ++Depth;
		else if (C == ')' && --Depth < 0) break;
	}
	if (bInQuotes) { OutError = "unterminated quoted string"; return false; }
	// The loop stops at the first ')' too many with Depth at -1, so (a))( fails here although its
	// counts are equal.
	if (Depth != 0) { OutError = "unbalanced parentheses"; return false; }
	return true;
}
}

bool FConfigFile::Read(const FString& Filename)
{
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *Filename)) return false;
	// Malformed lines do not fail the read: true means only that the file could be loaded.
	CombineFromBuffer(Text, Filename);
	SourceFiles.Add(Filename);
	return true;
}

int32 FConfigFile::CombineFromBuffer(const FString& Text, const FString& SourceName)
{
	TArray<FString> Lines;
	// Empty lines are kept so that Index + 1 is the line number in the file.
	Text.ParseIntoArray(Lines, "\n", false);
	FConfigSection* Current = nullptr;
	int32 Malformed = 0;
	auto Skip = [&](int32 LineNumber, const char* Reason, const FString& Line) {
		UE_LOG(LogConfig, Warning, "%s(%d): %s; line skipped: %s", *SourceName, LineNumber, Reason, *Line);
		++Malformed;
	};

	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		const int32 LineNumber = Index + 1;
		const FString Line = Lines[Index].TrimStartAndEnd();
		if (Line.IsEmpty() || Line[0] == ';' || Line[0] == '#') continue;

		if (Line[0] == '[')
		{
			// Keys after a broken header have no section and are skipped, not
			// filed under the previous one.
			Current = nullptr;
			if (Line[Line.Len() - 1] != ']') { Skip(LineNumber, "unterminated section header", Line); continue; }
			const FString Name = Line.Mid(1, Line.Len() - 2).TrimStartAndEnd();
			if (Name.IsEmpty()) { Skip(LineNumber, "empty section name", Line); continue; }
			// A repeated header, in this text or an earlier one, reopens the same section. The
			// pointer stays good while later sections are added, since each is allocated
			// separately.
			Current = &FindOrAddSection(Name);
			continue;
		}

		FString KeyText, ValueText;
		if (!Line.Split("=", &KeyText, &ValueText)) { Skip(LineNumber, "no '=' in line", Line); continue; }
		KeyText = KeyText.TrimStartAndEnd();
		EOp Op = EOp::Set;
		if (!KeyText.IsEmpty())
		{
			switch (KeyText[0])
			{
			case '+': Op = EOp::AddUnique; break;
			case '.': Op = EOp::Add; break;
			case '-': Op = EOp::Remove; break;
			case '!': Op = EOp::Clear; break;
			default: break;
			}
			// Spaces after the prefix are dropped, so "+ Paths=A" adds to the key Paths.
			if (Op != EOp::Set) KeyText = KeyText.Mid(1).TrimStart();
		}
		// Catches both "=A" and a lone prefix such as "+=A".
		if (KeyText.IsEmpty()) { Skip(LineNumber, "empty key", Line); continue; }
		if (!Current) { Skip(LineNumber, "key outside any section", Line); continue; }

		ValueText = ValueText.TrimStartAndEnd();
		FString Value;
		const char* Error = nullptr;
		if (!ValueText.IsEmpty() && ValueText[0] == '"')
		{
			if (!ParseQuoted(ValueText, Value, Error)) { Skip(LineNumber, Error, Line); continue; }
		}
		else
		{
			// Only text that begins with '(' is checked as a struct; other unquoted values are
			// stored as written.
			if (!ValueText.IsEmpty() && ValueText[0] == '(' && !CheckStructText(ValueText, Error)) { Skip(LineNumber, Error, Line); continue; }
			Value = ValueText;
		}

		const FName Key(*KeyText);
		// With Paths=A stored, "+Paths=B" gives A, B and a further "+Paths=A" changes nothing,
		// while ".Paths=A" gives A, B, A. "!Paths=" then empties the list; its value is ignored,
		// but the '=' is required, or the line is skipped above.
		switch (Op)
		{
		case EOp::Set: Current->Set(Key, Value); break;
		case EOp::AddUnique: Current->AddUnique(Key, Value); break;
		case EOp::Add: Current->Add(Key, Value); break;
		case EOp::Remove: Current->RemoveValue(Key, Value); break;
		case EOp::Clear: Current->Clear(Key); break;
		}
	}
	return Malformed;
}

const FConfigSection* FConfigFile::FindSection(const FString& Name) const
{
	for (const TUniquePtr<FNamedSection>& S : Sections)
		if (S->Name.Equals(Name, ESearchCase::IgnoreCase)) return &S->Section;
	return nullptr;
}

FConfigSection* FConfigFile::FindSection(const FString& Name)
{
	return const_cast<FConfigSection*>(static_cast<const FConfigFile*>(this)->FindSection(Name));
}

FConfigSection& FConfigFile::FindOrAddSection(const FString& Name)
{
	if (FConfigSection* S = FindSection(Name)) return *S;
	// Held by pointer, so the section's address stays fixed when the array grows.
	Sections.Add(MakeUnique<FNamedSection>(FNamedSection{Name, {}}));
	return Sections.Last()->Section;
}

void FConfigFile::GetSectionNames(TArray<FString>& OutNames) const
{
	OutNames.Reset();
	for (const TUniquePtr<FNamedSection>& S : Sections) OutNames.Add(S->Name);
}

bool FConfigFile::GetString(const FString& Section, const FString& Key, FString& OutValue) const
{
	const FConfigSection* S = FindSection(Section);
	// Where a key has several values the first one answers; a key with none counts as missing.
	const FString* V = S ? S->FindFirst(FName(*Key)) : nullptr;
	if (!V) return false;
	OutValue = *V;
	return true;
}

bool FConfigFile::GetInt(const FString& Section, const FString& Key, int32& OutValue) const
{
	FString Text;
	if (!GetString(Section, Key, Text)) return false;
	int64 V;
	// Parsing into 64 bits first lets an out-of-range number be refused instead of wrapped:
	// 3000000000 warns and leaves OutValue alone.
	if (!LexString::TryParseInt(Text, V) || V < INT32_MIN || V > INT32_MAX)
	{
		UE_LOG(LogConfig, Warning, "[%s] %s: '%s' is not an integer", *Section, *Key, *Text);
		return false;
	}
	OutValue = (int32)V;
	return true;
}

bool FConfigFile::GetDouble(const FString& Section, const FString& Key, double& OutValue) const
{
	FString Text;
	if (!GetString(Section, Key, Text)) return false;
	double V;
	if (!LexString::TryParseDouble(Text, V))
	{
		UE_LOG(LogConfig, Warning, "[%s] %s: '%s' is not a number", *Section, *Key, *Text);
		return false;
	}
	OutValue = V;
	return true;
}

bool FConfigFile::GetFloat(const FString& Section, const FString& Key, float& OutValue) const
{
	double V;
	// Going through GetDouble gives both types the same parsing and the same warning.
	if (!GetDouble(Section, Key, V)) return false;
	OutValue = (float)V;
	return true;
}

bool FConfigFile::GetBool(const FString& Section, const FString& Key, bool& OutValue) const
{
	FString Text;
	if (!GetString(Section, Key, Text)) return false;
	// Trimmed again because a quoted value keeps its inner spaces, as in " true ".
	if (!FParse::ToBool(Text.TrimStartAndEnd(), OutValue))
	{
		UE_LOG(LogConfig, Warning, "[%s] %s: '%s' is not a boolean", *Section, *Key, *Text);
		return false;
	}
	return true;
}

int32 FConfigFile::GetArray(const FString& Section, const FString& Key, TArray<FString>& OutValues) const
{
	OutValues.Reset();
	// A missing section leaves the list empty, and the count returned is then 0.
	if (const FConfigSection* S = FindSection(Section)) S->MultiFind(FName(*Key), OutValues);
	return OutValues.Num();
}

void FConfigFile::SetString(const FString& Section, const FString& Key, const FString& Value)
{
	// Creates the section if needed and replaces the key's whole list, like a line without a
	// prefix.
	FindOrAddSection(Section).Set(FName(*Key), Value);
}
