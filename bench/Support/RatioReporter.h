#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

/**
 * The console reporter, also keeping the fastest repetition of each benchmark (the least disturbed
 * on a busy machine; run with --benchmark_repetitions=N) under "function/args", so that a program
 * can print its ratios against a peer after the table.
 */
class FRatioReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns(const std::vector<Run>& Runs) override
	{
		for (const Run& R : Runs)
		{
			if (R.run_type != Run::RT_Iteration) continue;
			double& Best = Times[R.run_name.function_name + "/" + R.run_name.args];
			if (Best == 0 || R.GetAdjustedRealTime() < Best) Best = R.GetAdjustedRealTime();
		}
		ConsoleReporter::ReportRuns(Runs);
	}

	/** The fastest time of a benchmark, or 0 when it did not run. */
	double Time(const std::string& FunctionName, const std::string& Args = "") const
	{
		const auto It = Times.find(FunctionName + "/" + Args);
		return It == Times.end() ? 0 : It->second;
	}

private:
	std::map<std::string, double> Times;
};
