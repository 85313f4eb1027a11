#pragma once

#include <cstddef>
#include <cstdint>

// Fixed-size integer names of the engine.
using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using SIZE_T = std::size_t;

// Text is UTF-16 code units on every platform, as in the engine's Windows build.
using TCHAR = char16_t;
using ANSICHAR = char;
using UTF8CHAR = char;
using WIDECHAR = char16_t;

#define TEXT_PASTE(x) u##x
#define TEXT(x) TEXT_PASTE(x)

#define FORCEINLINE inline __attribute__((always_inline))
#define FORCENOINLINE __attribute__((noinline))

#define INDEX_NONE (-1)
