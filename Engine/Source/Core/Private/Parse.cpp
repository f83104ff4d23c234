/*
 * Reads switches, keyed values, tokens and commands from command-line text, ignoring case when
 * matching. The typed Value overloads fetch the text through the FString one and then convert it,
 * leaving the output untouched if either step fails. Token and Command advance the caller's
 * pointer past what they consume; the others only look.
 */
#include "Misc/Parse.h"
#include "UObject/NameTypes.h"
#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{
// The cast matters because isspace and isalnum are undefined for negative char values.
bool IsSpace(char C) { return std::isspace((unsigned char)C) != 0; }
bool IsWordChar(char C) { return std::isalnum((unsigned char)C) || C == '_' || C == '.'; }

// Calls Visit(Index) for every position that starts a word outside quotes;
// stops when Visit returns true.
template <typename F>
bool ForEachWordStart(const char* S, F Visit)
{
	bool bInQuotes = false;
	for (size_t I = 0; S[I]; ++I)
	{
		if (S[I] == '"') { bInQuotes = !bInQuotes; continue; }
		if (bInQuotes) continue;
		// A word must follow white space or start the text, so a switch written directly after an
		// opening or closing quote is not seen.
		if ((I == 0 || IsSpace(S[I - 1])) && !IsSpace(S[I]) && Visit(I)) return true;
	}
	return false;
}

// Finds Match outside quotes where it does not continue an identifier; returns the text after it.
const char* FindValueStart(const char* Stream, const char* Match)
{
	if (!Stream || !Match || !*Match) return nullptr;
	const size_t N = std::strlen(Match);
	bool bInQuotes = false;
	for (size_t I = 0; Stream[I]; ++I)
	{
		if (Stream[I] == '"') { bInQuotes = !bInQuotes; continue; }
		if (bInQuotes) continue;
		// Keeps "Map=" from matching inside "StartMap=". A dash is not a word character, so
		// "-Map=Town" still matches.
		if (I > 0 && IsWordChar(Stream[I - 1])) continue;
		// Match carries its own separator, such as the '=' in "Map=", so the value begins right
		// after it.
		if (strncasecmp(Stream + I, Match, N) == 0) return Stream + I + N;
	}
	return nullptr;
}

FString ReadValue(const char* P)
{
	if (*P == '"')
	{
		// A quoted value may contain spaces: "Old Town" is read whole, while unquoted it would end
		// at Old. Without a closing quote the rest of the text is the value.
		const char* End = std::strchr(P + 1, '"');
		return End ? FString((int32)(End - P - 1), P + 1) : FString(P + 1);
	}
	const char* End = P;
	while (*End && !IsSpace(*End)) ++End;
	return FString((int32)(End - P), P);
}
}

bool FParse::Param(const TCHAR* Stream, const TCHAR* Param)
{
	if (!Stream || !Param || !*Param) return false;
	const size_t N = std::strlen(Param);
	return ForEachWordStart(Stream, [&](size_t I) {
		if (Stream[I] != '-' && Stream[I] != '/') return false;
		const char* W = Stream + I + 1;
		// The switch must end where Param ends, so "log" matches "-log" but neither "-logfile" nor
		// "-log=1".
		return strncasecmp(W, Param, N) == 0 && (W[N] == 0 || IsSpace(W[N]));
	});
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& Value)
{
	const char* P = FindValueStart(Stream, Match);
	if (!P) return false;
	Value = ReadValue(P);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& Value)
{
	FString Text;
	int64 V;
	// The order matters: V has no value until TryParseInt succeeds. The range is checked in 64
	// bits before narrowing, so 3000000000 is refused here but accepted by the uint32 overload.
	if (!FParse::Value(Stream, Match, Text) || !LexString::TryParseInt(Text, V) || V < INT32_MIN || V > INT32_MAX) return false;
	Value = (int32)V;
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value)
{
	FString Text;
	int64 V;
	if (!FParse::Value(Stream, Match, Text) || !LexString::TryParseInt(Text, V) || V < 0 || V > UINT32_MAX) return false;
	Value = (uint32)V;
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, double& Value)
{
	FString Text;
	double V;
	if (!FParse::Value(Stream, Match, Text) || !LexString::TryParseDouble(Text, V)) return false;
	Value = V;
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& Value)
{
	double V;
	if (!FParse::Value(Stream, Match, V)) return false;
	Value = (float)V;
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, bool& Value)
{
	return Bool(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FName& Name)
{
	FString Text;
	if (!FParse::Value(Stream, Match, Text)) return false;
	Name = FName(*Text);
	return true;
}

// Returns whether the text was one of the known words, not the value itself; other text leaves
// OutValue alone.
bool FParse::ToBool(const FString& Text, bool& OutValue)
{
	static const char* const TrueWords[] = {"true", "yes", "on", "1"};
	static const char* const FalseWords[] = {"false", "no", "off", "0"};
	for (const char* W : TrueWords)
		if (Text.Equals(W, ESearchCase::IgnoreCase)) { OutValue = true; return true; }
	for (const char* W : FalseWords)
		if (Text.Equals(W, ESearchCase::IgnoreCase)) { OutValue = false; return true; }
	return false;
}

bool FParse::Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff)
{
	FString Text;
	// "Sound=off" with Match "Sound=" returns true and sets OnOff to false, so callers must look
	// at both.
	return FParse::Value(Stream, Match, Text) && ToBool(Text, OnOff);
}

bool FParse::Token(const TCHAR*& Stream, FString& Arg, bool bUseEscape)
{
	// Cleared first, so Arg is empty whenever no token is left.
	Arg.Empty();
	if (!Stream) return false;
	while (*Stream && IsSpace(*Stream)) ++Stream;
	if (!*Stream) return false;
	bool bInQuotes = false;
	// Quotes may open in the middle of a token: -Name="Old Town" yields the one token -Name=Old
	// Town. A bare pair of quotes yields true with an empty Arg.
	while (*Stream && (bInQuotes || !IsSpace(*Stream)))
	{
		char C = *Stream++;
		if (C == '"') { bInQuotes = !bInQuotes; continue; }
		// Inside quotes a backslash escapes only a quote or another backslash; before other
		// characters it is kept as text.
		if (bInQuotes && bUseEscape && C == '\\' && (*Stream == '"' || *Stream == '\\')) C = *Stream++;
		Arg += C;
	}
	return true;
}

bool FParse::Command(const TCHAR*& Stream, const TCHAR* Match)
{
	if (!Stream || !Match) return false;
	const char* P = Stream;
	while (*P && IsSpace(*P)) ++P;
	const size_t N = std::strlen(Match);
	// The command must be a whole word, so "stat" does not match "statistics".
	if (N == 0 || strncasecmp(P, Match, N) != 0 || (P[N] && !IsSpace(P[N]))) return false;
	P += N;
	while (*P && IsSpace(*P)) ++P;
	// Moved only on success, so a caller can try one command after another on the same text.
	Stream = P;
	return true;
}
