#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

/** A child process with its stdout and stderr captured; stdin is /dev/null. Killed if still running when destroyed. */
class FChildProcess
{
public:
	struct FResult
	{
		bool bExited = false;  // false: timed out (then killed) or died by a signal
		int ExitCode = -1;
		std::string Out, Err;
	};

	FChildProcess() = default;
	FChildProcess(const FChildProcess&) = delete;
	FChildProcess& operator=(const FChildProcess&) = delete;
	~FChildProcess();

	/** Starts Program with Args (argv[0] is Program) in WorkingDirectory. False when it could not start. */
	bool Start(const std::string& Program, const std::vector<std::string>& Args, const std::string& WorkingDirectory);
	/** Reads output until stdout holds Needle or Bound passes; returns whether it appeared. */
	bool WaitForOutput(const std::string& Needle, std::chrono::milliseconds Bound);
	void Signal(int SignalNumber);
	/** Reads everything until the child ends; kills it after Bound. */
	FResult Wait(std::chrono::milliseconds Bound);

	/** Start and Wait in one. */
	static FResult Run(const std::string& Program, const std::vector<std::string>& Args, const std::string& WorkingDirectory,
		std::chrono::milliseconds Bound = std::chrono::seconds(30));

private:
	// Reads what is ready within Slice; false once both pipes are closed.
	bool Pump(std::chrono::milliseconds Slice);

	pid_t Pid = -1;
	int OutFd = -1, ErrFd = -1;
	FResult Result;
};
