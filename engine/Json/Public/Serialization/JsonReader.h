#pragma once

#include "Containers/UnrealString.h"
#include "Templates/SharedPointer.h"

#include <type_traits>

class FJsonObject;

/**
 * Reads a JSON text, held by the reader, in one pass. The text must be exactly one JSON object
 * (RFC 8259 syntax), with nothing but space, tab, CR and LF before and after it. Numbers are held
 * as doubles; strings as UTF-16 units, \uXXXX escapes included unit by unit (so a surrogate pair
 * gives its two units). Of two members whose names match with ASCII case ignored, the later
 * replaces the earlier. Nesting deeper than MaxDepth is refused, so no text can exhaust the stack.
 */
template <class CharType = TCHAR>
class TJsonReader
{
	static_assert(std::is_same_v<CharType, TCHAR>, "JSON is read from TCHAR text");

public:
	static constexpr int32 MaxDepth = 512;

	explicit TJsonReader(FString InText) : Text(std::move(InText)) {}

	/**
	 * Reads the whole text as one object into OutObject (a new object, owned by the caller).
	 * On failure returns false, leaves OutObject as it was and sets the error message.
	 */
	bool ReadObject(TSharedPtr<FJsonObject>& OutObject);

	/** Why the last read failed, with line and column; empty after a success. */
	const FString& GetErrorMessage() const { return ErrorMessage; }

private:
	FString Text;
	FString ErrorMessage;
};

template <>
bool TJsonReader<TCHAR>::ReadObject(TSharedPtr<FJsonObject>& OutObject);

/** Makes readers; the reader keeps its own copy of the text. */
template <class CharType = TCHAR>
class TJsonReaderFactory
{
public:
	static TSharedRef<TJsonReader<CharType>> Create(FString JsonString)
	{
		return MakeShared<TJsonReader<CharType>>(std::move(JsonString));
	}
};
