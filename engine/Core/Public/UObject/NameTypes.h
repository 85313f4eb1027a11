#pragma once

#include "Containers/UnrealString.h"
#include "HAL/Platform.h"

/**
 * A name: an index into one global, thread-safe table. Names compare without regard to ASCII case
 * and keep the spelling with which they were first made. The empty text and "None" are NAME_None.
 */
class FName
{
public:
	FName() = default;
	FName(const TCHAR* Text);
	FName(const FString& Text);
	explicit FName(const ANSICHAR* Text);

	bool IsNone() const { return Index == 0; }
	/** The first spelling under which this name was made. */
	FString ToString() const;
	uint32 GetComparisonIndex() const { return Index; }

	bool operator==(const FName& Other) const { return Index == Other.Index; }
	bool operator!=(const FName& Other) const { return Index != Other.Index; }
	bool operator<(const FName& Other) const { return Index < Other.Index; }

private:
	uint32 Index = 0;
};

inline const FName NAME_None;

inline uint32 GetTypeHash(const FName& Name) { return Name.GetComparisonIndex(); }

namespace std
{
	template <>
	struct hash<FName>
	{
		size_t operator()(const FName& N) const { return N.GetComparisonIndex(); }
	};
}
