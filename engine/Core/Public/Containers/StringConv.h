#pragma once

#include "Containers/UnrealString.h"

#include <string>
#include <string_view>

/**
 * Text conversions between the engine's UTF-16 text and byte encodings.
 * - UTF-16 to UTF-8: a surrogate pair becomes one four-byte sequence; a lone surrogate, U+FFFE and
 *   U+FFFF each become "?".
 * - UTF-8 to UTF-16: each invalid or truncated sequence (a maximal ill-formed subpart, as Unicode
 *   recommends), overlong form, encoded surrogate or value above U+10FFFF becomes one U+FFFD.
 * - UTF-16 to single-byte: a unit above U+007F becomes "?".
 */
namespace StringConv
{
	std::string ToUtf8(std::u16string_view Text);
	std::u16string FromUtf8(std::string_view Bytes);
	std::string ToAnsi(std::u16string_view Text);
}

/** Holds the UTF-8 form of a text for as long as the object lives. */
class FTCHARToUTF8
{
public:
	explicit FTCHARToUTF8(const TCHAR* Text) : Bytes(StringConv::ToUtf8(Text ? std::u16string_view(Text) : std::u16string_view())) {}
	FTCHARToUTF8(const TCHAR* Text, int32 Count) : Bytes(StringConv::ToUtf8(std::u16string_view(Text, Count > 0 ? size_t(Count) : 0))) {}
	explicit FTCHARToUTF8(const FString& Text) : Bytes(StringConv::ToUtf8(Text.View())) {}
	const ANSICHAR* Get() const { return Bytes.c_str(); }
	int32 Length() const { return int32(Bytes.size()); }
	const std::string& Std() const { return Bytes; }

private:
	std::string Bytes;
};

class FUTF8ToTCHAR
{
public:
	explicit FUTF8ToTCHAR(const ANSICHAR* Text) : Units(StringConv::FromUtf8(Text ? std::string_view(Text) : std::string_view())) {}
	FUTF8ToTCHAR(const ANSICHAR* Text, int32 Count) : Units(StringConv::FromUtf8(std::string_view(Text, Count > 0 ? size_t(Count) : 0))) {}
	const TCHAR* Get() const { return Units.c_str(); }
	int32 Length() const { return int32(Units.size()); }

private:
	std::u16string Units;
};

class FTCHARToANSI
{
public:
	explicit FTCHARToANSI(const TCHAR* Text) : Bytes(StringConv::ToAnsi(Text ? std::u16string_view(Text) : std::u16string_view())) {}
	const ANSICHAR* Get() const { return Bytes.c_str(); }
	int32 Length() const { return int32(Bytes.size()); }

private:
	std::string Bytes;
};

// The engine's conversion macros: the result lives until the end of the full expression.
#define TCHAR_TO_UTF8(Text) (FTCHARToUTF8((const TCHAR*)(Text)).Get())
#define UTF8_TO_TCHAR(Text) (FUTF8ToTCHAR((const ANSICHAR*)(Text)).Get())
#define TCHAR_TO_ANSI(Text) (FTCHARToANSI((const TCHAR*)(Text)).Get())

/** Convenience for system boundaries (file names, process arguments, logs). */
inline std::string ToUtf8(const FString& Text) { return StringConv::ToUtf8(Text.View()); }
inline FString FromUtf8(std::string_view Bytes) { return FString(StringConv::FromUtf8(Bytes)); }
