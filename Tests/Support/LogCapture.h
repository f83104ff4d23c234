#pragma once
#include "Logging/LogMacros.h"
#include <string>
#include <vector>

// Collects the log lines written while it lives.
class FLogCapture
{
public:
	struct FLine
	{
		std::string Category;
		ELogVerbosity::Type Verbosity;
		std::string Message;
	};

	FLogCapture()
	{
		Handle = FLog::AddListener([this](const FLogLine& L) { Lines.push_back({L.Category, L.Verbosity, L.Message}); });
	}
	~FLogCapture() { FLog::RemoveListener(Handle); }
	FLogCapture(const FLogCapture&) = delete;
	FLogCapture& operator=(const FLogCapture&) = delete;

	// Lines at this verbosity or more severe whose message holds every piece.
	int Count(ELogVerbosity::Type AtMost, std::initializer_list<const char*> Pieces = {}) const
	{
		int N = 0;
		for (const FLine& L : Lines)
		{
			if (L.Verbosity > AtMost) continue;
			bool bAll = true;
			for (const char* P : Pieces) bAll = bAll && L.Message.find(P) != std::string::npos;
			N += bAll;
		}
		return N;
	}
	int Warnings() const { return Count(ELogVerbosity::Warning); }
	int Errors() const { return Count(ELogVerbosity::Error); }

	std::vector<FLine> Lines;

private:
	int32 Handle = 0;
};
