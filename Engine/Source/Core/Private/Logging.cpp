/*
 * Formats log lines and sends them to the console, an optional file and registered listeners. All
 * of these share one state behind one mutex, so lines from different threads do not mix. Write
 * formats its arguments and hands over to WriteString, which ends the process after a Fatal line.
 * Failed assertions take that path too, while a failed ensure only logs an error.
 */
#include "Logging/LogMacros.h"
#include "Containers/String.h"
#include "Misc/App.h"
#include "Misc/AssertionMacros.h"
#include "Misc/Paths.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

DEFINE_LOG_CATEGORY(LogTemp)
DEFINE_LOG_CATEGORY(LogCore)
DEFINE_LOG_CATEGORY(LogInit)
DEFINE_LOG_CATEGORY(LogConfig)
DEFINE_LOG_CATEGORY(LogConsoleManager)
DEFINE_LOG_CATEGORY(LogModuleManager)
DEFINE_LOG_CATEGORY(LogPluginManager)

const char* ELogVerbosity::ToString(Type V)
{
	switch (V)
	{
	case Fatal: return "Fatal";
	case Error: return "Error";
	case Warning: return "Warning";
	case Display: return "Display";
	case Log: return "Log";
	case Verbose: return "Verbose";
	case VeryVerbose: return "VeryVerbose";
	default: return "NoLogging";
	}
}

namespace
{
struct FLogState
{
	// Recursive because WriteString calls Flush while holding it, and a listener may log again.
	std::recursive_mutex Mutex;
	std::ofstream File;
	std::map<int32, std::function<void(const FLogLine&)>> Listeners;
	int32 NextHandle = 1;
	bool bConsole = true;
};

FLogState& State()
{
	static FLogState* S = new FLogState; // never destroyed: logging works during static destruction
	return *S;
}
}

void FLog::WriteString(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const std::string& Message)
{
	FLogState& S = State();
	std::lock_guard Lock(S.Mutex);
	std::string Line = std::string(Category.Name) + ": ";
	// Log and Display are the ordinary levels, so their lines carry no level name.
	if (Verbosity != ELogVerbosity::Log && Verbosity != ELogVerbosity::Display)
		Line += std::string(ELogVerbosity::ToString(Verbosity)) + ": ";
	Line += Message;
	// Lower values are more severe, so errors and fatal lines are printed even with console output
	// off.
	if (S.bConsole || Verbosity <= ELogVerbosity::Error)
	{
		std::FILE* Out = Verbosity <= ELogVerbosity::Warning ? stderr : stdout;
		std::fprintf(Out, "%s\n", Line.c_str());
	}
	if (S.File.is_open()) S.File << Line << '\n';
	if (!S.Listeners.empty())
	{
		FLogLine L{Category.Name, Verbosity, Message};
		// Iterating over a copy lets a listener add or remove listeners, itself included, without
		// invalidating the loop.
		auto Copy = S.Listeners;
		for (auto& [H, F] : Copy) F(L);
	}
	if (Verbosity == ELogVerbosity::Fatal)
	{
		// Needed before abort, which does not flush open streams; the last lines would be lost.
		Flush();
		std::abort();
	}
}

void FLog::Write(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const char* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	const FString Msg = FString::PrintfV(Format, Args);
	va_end(Args);
	WriteString(Category, Verbosity, Msg.ToStdString());
}

bool FLog::OpenFile(const std::string& Path)
{
	FLogState& S = State();
	std::lock_guard Lock(S.Mutex);
	if (S.File.is_open()) S.File.close();
	std::error_code Ec;
	// The error is ignored, as with a bare file name that has no parent; whether the file opens
	// decides the result.
	std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), Ec);
	S.File.open(Path, std::ios::out | std::ios::trunc);
	return S.File.is_open();
}

bool FLog::OpenDefaultFile()
{
	const FString Path = FPaths::ProjectLogDir() + FApp::GetProjectName() + ".log";
	return OpenFile(Path.ToStdString());
}

void FLog::CloseFile()
{
	FLogState& S = State();
	std::lock_guard Lock(S.Mutex);
	if (S.File.is_open()) S.File.close();
}

void FLog::Flush()
{
	FLogState& S = State();
	std::lock_guard Lock(S.Mutex);
	std::fflush(stdout);
	if (S.File.is_open()) S.File.flush();
}

int32 FLog::AddListener(std::function<void(const FLogLine&)> Listener)
{
	FLogState& S = State();
	std::lock_guard Lock(S.Mutex);
	// Handles start at 1 and count up, so a removed handle is not given to the next listener.
	int32 H = S.NextHandle++;
	S.Listeners[H] = std::move(Listener);
	return H;
}

void FLog::RemoveListener(int32 Handle)
{
	FLogState& S = State();
	std::lock_guard Lock(S.Mutex);
	S.Listeners.erase(Handle);
}

void FLog::SetConsoleOutput(bool bEnabled)
{
	FLogState& S = State();
	std::lock_guard Lock(S.Mutex);
	S.bConsole = bEnabled;
}

void FDebug::AssertFailed(const char* Expr, const char* File, int Line, const char* Format, ...)
{
	std::string Msg = std::string("Assertion failed: ") + Expr + " [" + File + ":" + std::to_string(Line) + "]";
	if (Format)
	{
		// A longer message is cut to 1023 characters plus the terminator.
		char Buf[1024];
		va_list Args;
		va_start(Args, Format);
		std::vsnprintf(Buf, sizeof(Buf), Format, Args);
		va_end(Args);
		Msg += std::string(" ") + Buf;
	}
	FLog::WriteString(LogCore, ELogVerbosity::Fatal, Msg);
	std::abort();
}

// Returns to the caller, so execution continues after the failed check.
void FDebug::EnsureFailed(const char* Expr, const char* File, int Line)
{
	FLog::Write(LogCore, ELogVerbosity::Error, "Ensure failed: %s [%s:%d]", Expr, File, Line);
}
