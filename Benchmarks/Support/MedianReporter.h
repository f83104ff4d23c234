#pragma once
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// The console report, keeping the median real time of each benchmark (in its
// own time unit) by function name, and of each argument of one benchmark by
// its argument text, for ratios printed after the run.
class FMedianReporter : public benchmark::ConsoleReporter
{
public:
	std::map<std::string, double> Medians;
	std::map<std::string, double> MediansByArgs;
	void ReportRuns(const std::vector<Run>& Runs) override
	{
		for (const Run& R : Runs)
			if (!R.error_occurred && R.aggregate_name == "median")
			{
				Medians[R.run_name.function_name] = R.GetAdjustedRealTime();
				MediansByArgs[R.run_name.args] = R.GetAdjustedRealTime();
			}
		ConsoleReporter::ReportRuns(Runs);
	}
};
