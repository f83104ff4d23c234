#pragma once
#include "HAL/Platform.h"

// The process command line, kept as one string of switches and values.
struct FCommandLine
{
	static void Set(const TCHAR* NewCommandLine);
	static const TCHAR* Get();
	static void Append(const TCHAR* AppendString);
	// Joins arguments into one line; an argument holding whitespace is quoted
	// (an "=value" part is quoted after the "=").
	static void BuildFromArgV(int32 ArgC, const char* const* ArgV);
};
