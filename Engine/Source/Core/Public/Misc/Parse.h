#pragma once
#include "HAL/Platform.h"
#include "Containers/String.h"

class FName;

// Parsing of command lines and "Name=Value" text.
struct FParse
{
	// The switch test: a whitespace-delimited word introduced by '-' or '/' whose
	// rest equals Param without regard to case, outside any quoted part.
	static bool Param(const TCHAR* Stream, const TCHAR* Param);

	// Finds Match (such as "fps=") at the start of a word outside quotes and
	// reads the value after it: a quoted value, or the text up to whitespace.
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, float& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, double& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, bool& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FName& Name);

	// Reads a boolean value after Match: true/false, yes/no, on/off, 1/0.
	static bool Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff);

	// Reads the next whitespace-delimited token and advances Stream past it.
	// Quotes group whitespace into the token and are removed from it; with
	// bUseEscape, \" inside quotes is a literal quote.
	static bool Token(const TCHAR*& Stream, FString& Arg, bool bUseEscape = false);

	// If Stream starts with the word Match (case-insensitive, followed by
	// whitespace or the end), advances past it and the following whitespace.
	static bool Command(const TCHAR*& Stream, const TCHAR* Match);

	// Text to boolean with the words above; false when not one of them.
	static bool ToBool(const FString& Text, bool& OutValue);
};
