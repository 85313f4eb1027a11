#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

#include <memory>
#include <string_view>

/**
 * Just enough JSON to read descriptor files: objects, arrays, strings, numbers (kept as text),
 * true, false and null. Members keep their order; a repeated member name finds the first.
 */
struct FJsonLiteValue
{
	enum class EKind { Null, Bool, Number, String, Array, Object };

	EKind Kind = EKind::Null;
	bool Bool = false;
	FString Text;
	TArray<std::shared_ptr<FJsonLiteValue>> Items;
	TArray<FString> MemberNames;

	/** The member named Name, or null (also when this is not an object). */
	const FJsonLiteValue* Find(const TCHAR* Name) const;
};

/** Parses UTF-8 text holding one JSON value. Null with OutError ("line N: ...") when malformed. */
std::shared_ptr<FJsonLiteValue> ParseJsonLite(std::string_view Utf8, FString& OutError);
