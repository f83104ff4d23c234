/*
 * Keeps the process command line as one string behind a mutex. When it is built from separate
 * arguments, those containing whitespace are quoted so that their boundaries survive the joining.
 */
#include "Misc/CommandLine.h"
#include "Containers/String.h"
#include <cctype>
#include <mutex>

namespace
{
struct FCommandLineState
{
	std::mutex Mutex;
	FString Line;
};

FCommandLineState& State()
{
	// Constructed on first use, so static initializers in other files can already call in.
	static FCommandLineState S;
	return S;
}

bool HasWhitespace(const char* S)
{
	for (; *S; ++S)
		if (std::isspace((unsigned char)*S)) return true;
	return false;
}
}

void FCommandLine::Set(const TCHAR* NewCommandLine)
{
	std::lock_guard Lock(State().Mutex);
	State().Line = NewCommandLine ? NewCommandLine : "";
}

const TCHAR* FCommandLine::Get()
{
	// The line is set once at start; the returned pointer stays valid until the next Set.
	std::lock_guard Lock(State().Mutex);
	return *State().Line;
}

void FCommandLine::Append(const TCHAR* AppendString)
{
	std::lock_guard Lock(State().Mutex);
	State().Line += AppendString ? AppendString : "";
}

void FCommandLine::BuildFromArgV(int32 ArgC, const char* const* ArgV)
{
	FString Line;
	for (int32 I = 0; I < ArgC; ++I)
	{
		const char* Arg = ArgV[I] ? ArgV[I] : "";
		if (!Line.IsEmpty()) Line += ' ';
		// An argument that already starts with a quote is taken as it stands, even with spaces
		// inside.
		if (!HasWhitespace(Arg) || Arg[0] == '"')
		{
			Line += Arg;
			continue;
		}
		const char* Eq = nullptr;
		// Only an '=' before the first whitespace counts as a key's.
		for (const char* P = Arg; *P && !std::isspace((unsigned char)*P); ++P)
			if (*P == '=') { Eq = P; break; }
		if (Eq)
		{
			// Quotes go around the value alone: the argument -Name=My Game becomes -Name="My
			// Game".
			Line += FString((int32)(Eq - Arg + 1), Arg);
			Line += "\"" + FString(Eq + 1) + "\"";
		}
		else
		{
			Line += "\"" + FString(Arg) + "\"";
		}
	}
	Set(*Line);
}
