#pragma once

#include "Containers/UnrealString.h"

/** Where console and log text goes, one line at a time. The default writes UTF-8 lines to stdout. */
class FOutputDevice
{
public:
	virtual ~FOutputDevice() = default;
	/** Writes one line (without its line end). */
	virtual void Serialize(const TCHAR* Line);
	void Log(const FString& Line) { Serialize(*Line); }
	void Log(const TCHAR* Line) { Serialize(Line); }
};

/** Collects lines in memory, each followed by "\n"; for callers that want the text. */
class FStringOutputDevice : public FOutputDevice
{
public:
	void Serialize(const TCHAR* Line) override { Text.Append(Line).AppendChar(u'\n'); }
	FString Text;
};

/** The engine's log; stdout unless a program points it elsewhere. Never null. */
extern FOutputDevice* GLog;
