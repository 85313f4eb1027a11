#pragma once

// Reading what the process probe (ProcessProbe.cpp) reports, and watching this process's children.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ProcessTest
{
	/** The probe program built beside the tests. */
	inline std::string ProbePath() { return ZANTREL_PROCESS_PROBE; }

	/** Polls Condition until it holds or Bound has passed; returns its last answer. */
	inline bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Bound = std::chrono::seconds(20))
	{
		const auto Deadline = std::chrono::steady_clock::now() + Bound;
		while (!Condition())
		{
			if (std::chrono::steady_clock::now() >= Deadline) return Condition();
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		return true;
	}

	/** What one run of the probe saw. */
	struct FProbeReport
	{
		std::vector<std::string> Args;
		std::string Cwd;
		std::map<int, std::string> Descriptors;
		long Sid = 0;
		long Pid = 0;
		uint64_t BlockedSignals = ~uint64_t(0);
		uint64_t IgnoredSignals = ~uint64_t(0);
	};

	inline FProbeReport ParseReport(const std::string& Text)
	{
		FProbeReport Report;
		std::istringstream In(Text);
		for (std::string Line; std::getline(In, Line);)
		{
			const auto Value = [&Line](const char* Key) { return Line.substr(std::string(Key).size()); };
			if (Line.rfind("arg=", 0) == 0) Report.Args.push_back(Value("arg="));
			else if (Line.rfind("cwd=", 0) == 0) Report.Cwd = Value("cwd=");
			else if (Line.rfind("fd=", 0) == 0)
			{
				const std::string Rest = Value("fd=");
				const size_t Blank = Rest.find(' ');
				Report.Descriptors[std::stoi(Rest.substr(0, Blank))] = Blank == std::string::npos ? "" : Rest.substr(Blank + 1);
			}
			else if (Line.rfind("sid=", 0) == 0) Report.Sid = std::stol(Value("sid="));
			else if (Line.rfind("pid=", 0) == 0) Report.Pid = std::stol(Value("pid="));
			else if (Line.rfind("SigBlk:", 0) == 0) Report.BlockedSignals = std::stoull(Value("SigBlk:"), nullptr, 16);
			else if (Line.rfind("SigIgn:", 0) == 0) Report.IgnoredSignals = std::stoull(Value("SigIgn:"), nullptr, 16);
		}
		return Report;
	}

	/** The reports that copies of the probe at ProgramPath have written so far, keyed by pid. */
	inline std::map<long, FProbeReport> ReportsOf(const std::string& ProgramPath)
	{
		std::map<long, FProbeReport> Reports;
		const std::filesystem::path Program(ProgramPath);
		std::error_code Error;
		for (const auto& Entry : std::filesystem::directory_iterator(Program.parent_path(), Error))
		{
			const std::string Name = Entry.path().filename().string();
			const std::string Prefix = Program.filename().string() + ".";
			if (Name.rfind(Prefix, 0) != 0 || !Name.ends_with(".report")) continue;
			std::ifstream In(Entry.path(), std::ios::binary);
			const FProbeReport Report = ParseReport(std::string(std::istreambuf_iterator<char>(In), {}));
			Reports[Report.Pid] = Report;
		}
		return Reports;
	}

	/** Waits for the report of the probe run Pid of ProgramPath. */
	inline std::optional<FProbeReport> WaitForReport(const std::string& ProgramPath, long Pid)
	{
		std::optional<FProbeReport> Found;
		WaitUntil([&] {
			const auto Reports = ReportsOf(ProgramPath);
			if (const auto It = Reports.find(Pid); It != Reports.end()) Found = It->second;
			return Found.has_value();
		});
		return Found;
	}

	/** Copies the probe to Path (directories made as needed), executable. */
	inline bool InstallProbe(const std::string& Path)
	{
		std::error_code Error;
		std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), Error);
		return std::filesystem::copy_file(ProbePath(), Path, std::filesystem::copy_options::overwrite_existing, Error);
	}

	/** While this lives, probes at ProgramPath keep running after their report. */
	class FProbeHold
	{
	public:
		explicit FProbeHold(const std::string& ProgramPath) : Path(ProgramPath + ".hold") { std::ofstream{Path}; }
		~FProbeHold() { Release(); }
		FProbeHold(const FProbeHold&) = delete;
		FProbeHold& operator=(const FProbeHold&) = delete;
		void Release() { std::remove(Path.c_str()); }

	private:
		std::string Path;
	};

	/** The state letter and parent of a process from /proc, or nothing when it does not exist. */
	inline std::optional<std::pair<char, long>> StateAndParent(long Pid)
	{
		// Plain reads: the process may vanish while its file is read.
		const int Fd = open(("/proc/" + std::to_string(Pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
		if (Fd < 0) return std::nullopt;
		char Buffer[1024];
		const ssize_t Length = read(Fd, Buffer, sizeof Buffer);
		close(Fd);
		const std::string Stat(Buffer, Length > 0 ? size_t(Length) : 0);
		const size_t Close = Stat.rfind(')');
		if (Close == std::string::npos) return std::nullopt;
		std::istringstream Rest(Stat.substr(Close + 1));
		char State = 0;
		long Parent = 0;
		Rest >> State >> Parent;
		return std::make_pair(State, Parent);
	}

	/** True when Pid is a child of this process that has ended and was not reaped. */
	inline bool IsOurZombie(long Pid)
	{
		const auto Found = StateAndParent(Pid);
		return Found && Found->first == 'Z' && Found->second == long(getpid());
	}

	/** The children of this process with their state letters. */
	inline std::map<long, char> OurChildren()
	{
		std::map<long, char> Children;
		std::error_code Error;
		for (const auto& Entry : std::filesystem::directory_iterator("/proc", Error))
		{
			const std::string Name = Entry.path().filename().string();
			if (Name.find_first_not_of("0123456789") != std::string::npos) continue;
			const auto Found = StateAndParent(std::stol(Name));
			if (Found && Found->second == long(getpid())) Children[std::stol(Name)] = Found->first;
		}
		return Children;
	}

	/** Every zombie child of this process. */
	inline std::vector<long> OurZombies()
	{
		std::vector<long> Zombies;
		for (const auto& [Pid, State] : OurChildren())
			if (State == 'Z') Zombies.push_back(Pid);
		return Zombies;
	}
}
