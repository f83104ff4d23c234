#pragma once
#include "HAL/Platform.h"

#ifndef BF_PROJECT_NAME
#error "BF_PROJECT_NAME is defined by the build from the project descriptor's name"
#endif

// Facts about the running application and the frame loop's clock.
class FApp
{
public:
	// Data of the build, there from process start; no code sets it.
	static constexpr const TCHAR* GetProjectName() { return BF_PROJECT_NAME; }
	static bool HasProjectName() { return GetProjectName()[0] != 0; }

	static double GetDeltaTime() { return DeltaTime; }
	static void SetDeltaTime(double Seconds) { DeltaTime = Seconds; }
	static double GetCurrentTime() { return CurrentTime; }
	static void SetCurrentTime(double Seconds) { CurrentTime = Seconds; }
	static double GetLastTime() { return LastTime; }
	static void UpdateLastTime() { LastTime = CurrentTime; }

	// Fixed step: every frame advances by exactly the fixed delta time.
	static bool IsBenchmarking() { return bIsBenchmarking; }
	static void SetBenchmarking(bool bValue) { bIsBenchmarking = bValue; }
	static bool UseFixedTimeStep() { return bUseFixedTimeStep; }
	static void SetUseFixedTimeStep(bool bValue) { bUseFixedTimeStep = bValue; }
	static double GetFixedDeltaTime() { return FixedDeltaTime; }
	static void SetFixedDeltaTime(double Seconds) { FixedDeltaTime = Seconds; }

private:
	static inline double DeltaTime = 1.0 / 30.0;
	static inline double CurrentTime = 0.0;
	static inline double LastTime = 0.0;
	static inline double FixedDeltaTime = 1.0 / 30.0;
	static inline bool bIsBenchmarking = false;
	static inline bool bUseFixedTimeStep = false;
};
