#pragma once

#include "Containers/UnrealString.h"
#include "HAL/Platform.h"

/** A 128-bit identifier in four 32-bit parts; all zero means "no GUID". */
struct FGuid
{
	uint32 A = 0;
	uint32 B = 0;
	uint32 C = 0;
	uint32 D = 0;

	FGuid() = default;
	constexpr FGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}

	bool IsValid() const { return (A | B | C | D) != 0; }
	bool operator==(const FGuid& Other) const = default;
	/** 32 upper-case hexadecimal digits, A first. */
	FString ToString() const;
};
