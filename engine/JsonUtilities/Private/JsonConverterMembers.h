#pragma once

#include "UObject/UnrealType.h"

namespace JsonConverterPrivate
{
	/** The member selection shared by writing and reading. */
	inline bool TakesPart(const FProperty& Property, int64 CheckFlags, int64 SkipFlags)
	{
		if (CheckFlags != 0 && !Property.HasAnyPropertyFlags(EPropertyFlags(CheckFlags))) return false;
		return !Property.HasAnyPropertyFlags(EPropertyFlags(SkipFlags));
	}

	/** "JSON converter: <What> <Struct>.<Member> (<property class>)" as one line on stderr. */
	void ReportMember(const TCHAR* What, const FProperty& Property);
}
