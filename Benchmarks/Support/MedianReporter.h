#pragma once
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// The console report, keeping the median real time of each benchmark (in its
// own time unit) by function name, for ratios printed after the run.
class FMedianReporter : public benchmark::ConsoleReporter
{
public:
	std::map<std::string, double> Medians;
	void ReportRuns(const std::vector<Run>& Runs) override
	{
		for (const Run& R : Runs)
			if (!R.error_occurred && R.aggregate_name == "median") Medians[R.run_name.function_name] = R.GetAdjustedRealTime();
		ConsoleReporter::ReportRuns(Runs);
	}
};
