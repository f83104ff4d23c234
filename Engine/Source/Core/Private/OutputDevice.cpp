/*
 * Formats messages and passes them to an output device, which either collects them in a string or
 * forwards them to the log. Logf builds the text and leaves the rest to Serialize, where the
 * devices differ. GLog starts out pointing at the log device.
 */
#include "Misc/OutputDevice.h"
#include "Logging/LogMacros.h"
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

void FOutputDevice::Logf(const TCHAR* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	va_list Copy;
	// The measuring pass uses up its argument list, so it works on a copy.
	va_copy(Copy, Args);
	const int N = std::vsnprintf(nullptr, 0, Format, Copy);
	va_end(Copy);
	std::string Text(N > 0 ? (size_t)N : 0, '\0');
	// The extra byte is the string's own terminator. A format error gives a negative N and leaves
	// the text empty.
	if (N > 0) std::vsnprintf(Text.data(), (size_t)N + 1, Format, Args);
	va_end(Args);
	Serialize(Text.c_str(), ELogVerbosity::Log, nullptr);
}

void FStringOutputDevice::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const TCHAR* Category)
{
	*this += Text ? Text : "";
	*this += '\n';
}

void FLogOutputDevice::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const TCHAR* Category)
{
	if (!Category)
	{
		FLog::WriteString(LogTemp, Verbosity, Text ? Text : "");
		return;
	}
	// Log lines keep the category's name pointer, so the names are kept for good.
	static std::mutex Mutex;
	static std::set<std::string> Names;
	const char* Name;
	{
		std::lock_guard Lock(Mutex);
		// Set nodes do not move when others are inserted, so the pointer stays valid, and equal
		// names share one.
		Name = Names.insert(Category).first->c_str();
	}
	FLog::WriteString(FLogCategoryBase(Name, ELogVerbosity::All), Verbosity, Text ? Text : "");
}

namespace { FLogOutputDevice GLogDevice; }
FOutputDevice* GLog = &GLogDevice;
