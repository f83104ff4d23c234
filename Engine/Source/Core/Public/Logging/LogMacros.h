#pragma once
#include "HAL/Platform.h"
#include "Logging/LogVerbosity.h"
#include <functional>
#include <string>

// A log category: a name and the most verbose level it lets through.
struct FLogCategoryBase
{
	FLogCategoryBase(const char* InName, ELogVerbosity::Type InDefault) : Name(InName), Verbosity(InDefault) {}
	const char* GetCategoryName() const { return Name; }
	bool IsSuppressed(ELogVerbosity::Type V) const { return V > Verbosity; }
	const char* Name;
	ELogVerbosity::Type Verbosity;
};

struct FLogLine
{
	const char* Category;
	ELogVerbosity::Type Verbosity;
	std::string Message;
};

namespace FLog
{
	void Write(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const char* Format, ...)
		__attribute__((format(printf, 3, 4)));
	void WriteString(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const std::string& Message);
	// Also writes every line to this file from now on (directories are created).
	bool OpenFile(const std::string& Path);
	// Opens FPaths::ProjectLogDir()/<ProjectName>.log.
	bool OpenDefaultFile();
	void CloseFile();
	void Flush();
	// Listeners see every line that is not suppressed; used by tests and the trace.
	int32 AddListener(std::function<void(const FLogLine&)> Listener);
	void RemoveListener(int32 Handle);
	// Standard output off (tests keep their output small); the file and listeners still get lines.
	void SetConsoleOutput(bool bEnabled);
}

#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	extern FLogCategoryBase CategoryName;
#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategoryBase CategoryName(#CategoryName, ELogVerbosity::Log);
#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	static FLogCategoryBase CategoryName(#CategoryName, ELogVerbosity::DefaultVerbosity);

#define UE_LOG(CategoryName, Verbosity, Format, ...) \
	do { if (!(CategoryName).IsSuppressed(ELogVerbosity::Verbosity)) \
		::FLog::Write(CategoryName, ELogVerbosity::Verbosity, Format, ##__VA_ARGS__); } while (0)

DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogCore, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogInit, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogConfig, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogConsoleManager, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogModuleManager, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogPluginManager, Log, All)
