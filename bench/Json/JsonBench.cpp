// The engine's JSON reader and pretty writer beside nlohmann/json doing the same work on the same
// documents: the plug-in's nine-member request body, and a large answer (2,000 token descriptions,
// about 700 KB, some strings with escapes). Reading starts from the text, writing from a built tree.
// Prints time ratios after the table (above 1.00 = ours is faster). Reading includes the copy of
// the text that the engine's reader keeps; nlohmann reads the caller's bytes in place.

#include "Containers/StringConv.h"
#include "Json.h"

#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace
{
	// One document in the forms the benchmarks start from: text for each reader and a built tree
	// for each writer, so that no conversion falls into the timed loops.
	struct FDocument
	{
		std::string Utf8;
		FString Text;
		TSharedPtr<FJsonObject> Ours;
		// The ordered variant keeps members in insertion order instead of sorting them by key.
		nlohmann::ordered_json Peer;
	};

	FDocument MakeDocument(const std::string& Utf8)
	{
		FDocument D;
		D.Utf8 = Utf8;
		D.Text = FromUtf8(Utf8);
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(D.Text), D.Ours);
		D.Peer = nlohmann::ordered_json::parse(Utf8);
		return D;
	}

	std::string RequestBody()
	{
		return R"({"walletAddress":"0x8ba1f109551bD432803012645Ac136ddd64DBA72","contractAddress":"0x5FbDB2315678afecb367f032d93F642f64180aa3",)"
			   R"("tokenId":"7","contractMethodName":"tokenURI","trueOrFalse":"","fillerArgument":"",)"
			   R"("pythonServerAddress":"http://127.0.0.1:8451","operationType":"uri","requestVerb":"POST"})";
	}

	std::string LargeAnswer()
	{
		std::string Json = R"({"walletAddress":"0x8ba1f109551bD432803012645Ac136ddd64DBA72","OperationType":"uri","tokens":[)";
		for (int I = 0; I < 2000; ++I)
		{
			if (I) Json += ",";
			const std::string N = std::to_string(I);
			// The numbers vary with the index but stay valid JSON: I = 100 gives Speed 3 (100 %
			// 97) and Endurance 0.100.
			Json += R"({"name":"Horse #)" + N + R"(","description":"A fast horse.\nBred on the \"north\" farm","external_url":"https://example.org/horse/)" + N +
				R"(","image":"ipfs://QmYwAPJzv5CZsnA625s3Xf2nemtYgPpHdWEz79ojWnPbdG/)" + N +
				R"(.png","Breed":"Arabian","Color":"Bay","Speed":)" + std::to_string(I % 97) + R"(,"Endurance":0.)" + N +
				R"(,"Luck":null,"RawTraits":["fast","calm"],"isOrigin":true,"updatestatus":"done \u00e9t\u00e9"})";
		}
		return Json + "]}";
	}

	// Both documents are built once, on the first call, and then shared. 0 selects the request
	// body and any other value the large answer.
	const FDocument& Document(int64_t Which)
	{
		static const FDocument Request = MakeDocument(RequestBody());
		static const FDocument Large = MakeDocument(LargeAnswer());
		return Which == 0 ? Request : Large;
	}

	void BM_ReadOurs(benchmark::State& State)
	{
		const FDocument& D = Document(State.range(0));
		for (auto _ : State)
		{
			// Declared inside the loop, so freeing the tree is timed as well as building it; the
			// peer's loop does the same.
			TSharedPtr<FJsonObject> Object;
			if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(D.Text), Object)) State.SkipWithError("read failed");
			benchmark::DoNotOptimize(Object);
		}
		// Both readers are credited with the UTF-8 size, although ours reads UTF-16, so their byte
		// rates can be compared directly.
		State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(D.Utf8.size()));
	}

	void BM_ReadPeer(benchmark::State& State)
	{
		const FDocument& D = Document(State.range(0));
		for (auto _ : State)
		{
			nlohmann::ordered_json Object = nlohmann::ordered_json::parse(D.Utf8);
			// Keeps the compiler from dropping a result that nothing else uses.
			benchmark::DoNotOptimize(Object);
		}
		State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(D.Utf8.size()));
	}

	void BM_WriteOurs(benchmark::State& State)
	{
		const FDocument& D = Document(State.range(0));
		for (auto _ : State)
		{
			FString Out;
			FJsonSerializer::Serialize(D.Ours.ToSharedRef(), TJsonWriterFactory<>::Create(&Out));
			benchmark::DoNotOptimize(Out);
		}
		// Counts the source document's bytes, not the longer indented text written. The peer
		// counts the same way, so the two rates compare with each other but are not output rates.
		State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(D.Utf8.size()));
	}

	void BM_WritePeer(benchmark::State& State)
	{
		const FDocument& D = Document(State.range(0));
		for (auto _ : State)
		{
			// Indents by one tab per level; the default arguments would give compact text on a
			// single line.
			std::string Out = D.Peer.dump(1, '\t');
			benchmark::DoNotOptimize(Out);
		}
		State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(D.Utf8.size()));
	}

	// ArgName and Arg together form the "large:0" and "large:1" that main uses to look up the
	// times, so both places must change together.
	BENCHMARK(BM_ReadOurs)->ArgName("large")->Arg(0)->Arg(1)->UseRealTime();
	BENCHMARK(BM_ReadPeer)->ArgName("large")->Arg(0)->Arg(1)->UseRealTime();
	BENCHMARK(BM_WriteOurs)->ArgName("large")->Arg(0)->Arg(1)->UseRealTime();
	BENCHMARK(BM_WritePeer)->ArgName("large")->Arg(0)->Arg(1)->UseRealTime();

}

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	// Builds both documents now, so that no benchmark pays for it.
	Document(0);
	Document(1);
	FRatioReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);

	std::printf("\nnlohmann/json's time over ours for the same document (above 1.00 = ours is faster):\n");
	for (const char* Arg : {"large:0", "large:1"})
	{
		for (const char* Kind : {"Read", "Write"})
		{
			// The name is pieced together, for example "BM_" + "Read" + "Ours". If a benchmark is
			// renamed without changing this, Time returns 0 and the row silently disappears.
			const double Ours = Reporter.Time(std::string("BM_") + Kind + "Ours", Arg);
			const double Peer = Reporter.Time(std::string("BM_") + Kind + "Peer", Arg);
			// With 300 µs for the peer and 100 µs for ours, this prints 3.00x.
			if (Ours > 0 && Peer > 0) std::printf("  %-6s %s  %.2fx\n", Kind, Arg, Peer / Ours);
		}
	}
	benchmark::Shutdown();
	return 0;
}
