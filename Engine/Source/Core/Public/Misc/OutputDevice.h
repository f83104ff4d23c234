#pragma once
#include "HAL/Platform.h"
#include "Containers/String.h"
#include "Logging/LogVerbosity.h"

// Somewhere text goes: the log, a string, a console.
class FOutputDevice
{
public:
	virtual ~FOutputDevice() = default;
	virtual void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const TCHAR* Category) = 0;

	void Log(const FString& Text) { Serialize(*Text, ELogVerbosity::Log, nullptr); }
	void Log(const TCHAR* Text) { Serialize(Text, ELogVerbosity::Log, nullptr); }
	void Logf(const TCHAR* Format, ...) __attribute__((format(printf, 2, 3)));
};

// Collects every line written to it, each followed by a line break.
class FStringOutputDevice : public FString, public FOutputDevice
{
public:
	FStringOutputDevice() = default;
	void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const TCHAR* Category) override;
};

// Forwards lines to the log, under their category (LogTemp without one).
class FLogOutputDevice : public FOutputDevice
{
public:
	void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const TCHAR* Category) override;
};

extern FOutputDevice* GLog;
