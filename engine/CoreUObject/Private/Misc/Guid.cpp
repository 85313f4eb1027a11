/*
 * Prints a GUID's four parts as 32 uppercase, zero-padded hex digits.
 */
#include "Misc/Guid.h"

#include <cstdio>

FString FGuid::ToString() const
{
	char Text[33];
	std::snprintf(Text, sizeof(Text), "%08X%08X%08X%08X", A, B, C, D);
	return FString(static_cast<const ANSICHAR*>(Text));
}
