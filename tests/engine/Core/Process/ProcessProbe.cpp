// A program for process tests: writes what it was started with (argv, working directory, open
// descriptors, session, signal masks) to "<own path>.<pid>.report", then ends. While a file
// "<own path>.hold" exists it waits (at most a minute) before ending, so a test can watch it run.

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
	std::string OwnPath()
	{
		char Buffer[4096];
		const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof Buffer);
		return Length > 0 ? std::string(Buffer, size_t(Length)) : std::string();
	}

	void ListDescriptors(std::ostream& Out)
	{
		DIR* Dir = opendir("/proc/self/fd");
		if (!Dir) return;
		while (const dirent* Entry = readdir(Dir))
		{
			if (Entry->d_name[0] == '.' || std::stoi(Entry->d_name) == dirfd(Dir)) continue;
			char Target[4096];
			const std::string Link = std::string("/proc/self/fd/") + Entry->d_name;
			const ssize_t Length = readlink(Link.c_str(), Target, sizeof Target);
			Out << "fd=" << Entry->d_name << ' ' << std::string(Target, Length > 0 ? size_t(Length) : 0) << '\n';
		}
		closedir(Dir);
	}

	void CopySignalMasks(std::ostream& Out)
	{
		std::ifstream Status("/proc/self/status");
		for (std::string Line; std::getline(Status, Line);)
			if (Line.rfind("SigBlk:", 0) == 0 || Line.rfind("SigIgn:", 0) == 0) Out << Line << '\n';
	}
}

int main(int ArgC, char** ArgV)
{
	const std::string Self = OwnPath();
	std::ostringstream Report;
	for (int I = 0; I < ArgC; ++I) Report << "arg=" << ArgV[I] << '\n';
	char Cwd[4096];
	Report << "cwd=" << (getcwd(Cwd, sizeof Cwd) ? Cwd : "") << '\n';
	ListDescriptors(Report);
	Report << "sid=" << getsid(0) << '\n' << "pid=" << getpid() << '\n';
	CopySignalMasks(Report);

	// Written whole under another name first, so a reader never sees half a report.
	const std::string Name = Self + "." + std::to_string(getpid()) + ".report";
	{
		std::ofstream Out(Name + ".part", std::ios::binary);
		Out << Report.str();
	}
	std::rename((Name + ".part").c_str(), Name.c_str());

	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
	while (access((Self + ".hold").c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < Deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	return 0;
}
