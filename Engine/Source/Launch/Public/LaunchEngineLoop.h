#pragma once
#include "CoreMinimal.h"

// Start-up and shut-down of the layer, shared by the executable and the tests.
class FEngineLoop
{
public:
	// Command line, project descriptor, log file, config, console variables,
	// plug-ins and the modules of every loading phase. Non-zero on failure.
	int32 PreInit(int32 ArgC, const char* const* ArgV);
	// Logs the loaded modules and the reflected classes of each package.
	void LogRegistrations() const;
	// Modules shut down in reverse order, the collector runs, the log is flushed.
	void Exit();

	// The descriptor named by the first argument when it ends in ".uproject",
	// else the project in the source tree. The rest are switches.
	static FString ResolveProjectFile(int32 ArgC, const char* const* ArgV, int32& OutFirstSwitch);
};
