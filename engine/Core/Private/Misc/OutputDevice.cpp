#include "Misc/OutputDevice.h"

#include "Containers/StringConv.h"

#include <cstdio>

void FOutputDevice::Serialize(const TCHAR* Line)
{
	const std::string Bytes = StringConv::ToUtf8(Line ? std::u16string_view(Line) : std::u16string_view()) + "\n";
	std::fwrite(Bytes.data(), 1, Bytes.size(), stdout);
	// Flushed per line: a test or a pipe reading the game sees each line as it happens.
	std::fflush(stdout);
}

namespace
{
	// Constant-initialised: usable from any static initialiser.
	constinit FOutputDevice GStdOut;
}

constinit FOutputDevice* GLog = &GStdOut;
