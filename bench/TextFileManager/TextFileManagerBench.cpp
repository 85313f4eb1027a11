// SaveArrayText and the file service under it, beside one write() of the same bytes from a
// prepared buffer, for 1,000,000 lines: all ASCII, and with one unit above 0x7F (in the last line,
// so the encoding scan reads everything). Prints throughput ratios and the peak memory of a call.

#include "TextFileManager.h"

#include "Containers/StringConv.h"
#include "Misc/FileHelper.h"

#include <benchmark/benchmark.h>
#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

struct FTextFileManagerAccess
{
	static bool SaveArrayText(FString SaveDirectory, FString FileName, TArray<FString> SaveText, bool AllowOverWriting)
	{
		return UTextFileManager::SaveArrayText(std::move(SaveDirectory), std::move(FileName), std::move(SaveText), AllowOverWriting);
	}
};

namespace
{
	constexpr int32 LineCount = 1000000;

	struct FWorkload
	{
		TArray<FString> Lines;
		FString Content;   // the lines joined as SaveArrayText joins them
		std::string Bytes; // what the file holds afterwards
	};

	FWorkload MakeWorkload(bool bWide)
	{
		FWorkload W;
		W.Lines.Reserve(LineCount);
		for (int32 I = 0; I < LineCount; ++I)
		{
			char Line[96];
			std::snprintf(Line, sizeof(Line), "%07d: The quick brown fox jumps over the lazy dog.", I);
			W.Lines.Add(FString(Line));
		}
		if (bWide) W.Lines.Last().AppendChar(u'\u00e9');
		for (const FString& Line : W.Lines) W.Content.Append(Line).Append(TEXT("\r\n"));
		if (!bWide)
			for (TCHAR Unit : W.Content.View()) W.Bytes.push_back(char(Unit));
		else
		{
			W.Bytes = "\xFF\xFE";
			for (TCHAR Unit : W.Content.View()) { W.Bytes.push_back(char(Unit & 0xFF)); W.Bytes.push_back(char(Unit >> 8)); }
		}
		return W;
	}

	const FWorkload& Workload(bool bWide)
	{
		static const FWorkload Ascii = MakeWorkload(false);
		static const FWorkload Wide = MakeWorkload(true);
		return bWide ? Wide : Ascii;
	}

	std::string& Directory()
	{
		static std::string Path;
		return Path;
	}

	std::string FilePath(const char* Name) { return Directory() + "/" + Name; }

	// The peer: the same bytes, prepared in advance, with one write().
	bool RawWrite(const std::string& Path, const std::string& Bytes)
	{
		const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
		if (Fd < 0) return false;
		const bool bWritten = write(Fd, Bytes.data(), Bytes.size()) == ssize_t(Bytes.size());
		return close(Fd) == 0 && bWritten;
	}

	void SetBytes(benchmark::State& State, const FWorkload& W)
	{
		State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(W.Bytes.size()));
	}

	void BM_RawWrite(benchmark::State& State)
	{
		const FWorkload& W = Workload(State.range(0) != 0);
		const std::string Path = FilePath("raw.txt");
		for (auto _ : State)
			if (!RawWrite(Path, W.Bytes)) State.SkipWithError("write failed");
		SetBytes(State, W);
	}

	void BM_SaveStringToFile(benchmark::State& State)
	{
		const FWorkload& W = Workload(State.range(0) != 0);
		const FString Path = FromUtf8(FilePath("helper.txt"));
		for (auto _ : State)
			if (!FFileHelper::SaveStringToFile(W.Content, *Path)) State.SkipWithError("save failed");
		SetBytes(State, W);
	}

	void BM_SaveArrayText(benchmark::State& State)
	{
		const FWorkload& W = Workload(State.range(0) != 0);
		const FString Dir = FromUtf8(Directory());
		for (auto _ : State)
		{
			// The argument's copy is the caller's; releasing it is the function's.
			State.PauseTiming();
			TArray<FString> Lines = W.Lines;
			State.ResumeTiming();
			if (!FTextFileManagerAccess::SaveArrayText(Dir, TEXT("lines.txt"), std::move(Lines), true)) State.SkipWithError("save failed");
		}
		SetBytes(State, W);
	}

	BENCHMARK(BM_RawWrite)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
	BENCHMARK(BM_SaveStringToFile)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
	BENCHMARK(BM_SaveArrayText)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

	// The first calls pay for memory the process has never touched (several times a steady call
	// here); one of each before measuring keeps that out of every row alike.
	void WarmUp()
	{
		for (bool bWide : {false, true})
		{
			const FWorkload& W = Workload(bWide);
			RawWrite(FilePath("raw.txt"), W.Bytes);
			FFileHelper::SaveStringToFile(W.Content, *FromUtf8(FilePath("helper.txt")));
			FTextFileManagerAccess::SaveArrayText(FromUtf8(Directory()), TEXT("lines.txt"), W.Lines, true);
		}
	}


	long StatusKiB(const char* Field)
	{
		std::ifstream Status("/proc/self/status");
		std::string Line;
		while (std::getline(Status, Line))
			if (Line.rfind(Field, 0) == 0) return std::atol(Line.c_str() + std::strlen(Field));
		return -1;
	}

	/** Peak resident growth during Call, in bytes: the kernel's high-water mark is reset first. */
	long PeakGrowth(const std::function<void()>& Call)
	{
		std::ofstream("/proc/self/clear_refs") << "5";
		const long Before = StatusKiB("VmRSS:");
		Call();
		return (StatusKiB("VmHWM:") - Before) * 1024;
	}
}

int main(int argc, char** argv)
{
	std::string Temp = (std::filesystem::temp_directory_path() / "zantrel-bench-XXXXXX").string();
	if (!mkdtemp(Temp.data())) { std::perror("mkdtemp"); return 1; }
	Directory() = Temp;

	benchmark::Initialize(&argc, argv);
	WarmUp();
	FRatioReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);

	std::printf("\nThroughput against one write() of the same prepared bytes (1.00 = as fast):\n");
	for (const char* Arg : {"wide:0", "wide:1"})
	{
		const double Raw = Reporter.Time("BM_RawWrite", Arg);
		for (const char* Name : {"BM_SaveStringToFile", "BM_SaveArrayText"})
		{
			const double Ours = Reporter.Time(Name, Arg);
			if (Raw > 0 && Ours > 0) std::printf("  %-20s %s  %.2fx\n", Name, Arg, Raw / Ours);
		}
	}

	std::printf("\nPeak memory growth of one call (file bytes = what lands on disk):\n");
	for (bool bWide : {false, true})
	{
		const FWorkload& W = Workload(bWide);
		const double FileBytes = double(W.Bytes.size());
		const double TextBytes = double(W.Content.Len()) * sizeof(TCHAR);
		TArray<FString> Lines = W.Lines;
		const long Growth = PeakGrowth([&] {
			FTextFileManagerAccess::SaveArrayText(FromUtf8(Temp), TEXT("memory.txt"), std::move(Lines), true);
		});
		const bool bSame = std::filesystem::file_size(Temp + "/memory.txt") == W.Bytes.size();
		std::printf("  SaveArrayText wide:%d  +%.1f MiB = %.2fx the file bytes (%.1f MiB), %.2fx the joined text (%.1f MiB)%s\n",
			int(bWide), Growth / 1048576.0, Growth / FileBytes, FileBytes / 1048576.0, Growth / TextBytes, TextBytes / 1048576.0,
			bSame ? "" : "  [file size differs from the raw bytes!]");
	}

	std::filesystem::remove_all(Temp);
	benchmark::Shutdown();
	return 0;
}
