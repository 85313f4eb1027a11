/*
 * Hashes integers, enums and pointers through std::hash, cut to 32 bits, and mixes two hashes into
 * one.
 */
#pragma once

#include "HAL/Platform.h"

#include <functional>
#include <type_traits>

inline uint32 HashCombine(uint32 A, uint32 B) { return A ^ (B + 0x9e3779b9u + (A << 6) + (A >> 2)); }

template <typename T>
	requires std::is_integral_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>
inline uint32 GetTypeHash(T Value)
{
	return uint32(std::hash<T>{}(Value));
}
