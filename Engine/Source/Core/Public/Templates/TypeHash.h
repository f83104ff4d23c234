/*
 * Turns values into 32-bit hashes: built-in types go through std::hash, other types supply their
 * own GetTypeHash.
 */
#pragma once
#include "HAL/Platform.h"
#include <functional>
#include <type_traits>

// Argument order matters, so combine fields in a fixed sequence.
inline uint32 HashCombine(uint32 A, uint32 B) { return A ^ (B + 0x9e3779b9u + (A << 6) + (A >> 2)); }

template <typename T>
auto GetTypeHash(const T& V) -> std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>, uint32>
{
	return (uint32)std::hash<T>()(V);
}

// Hash functor that finds GetTypeHash by argument-dependent lookup.
template <typename T>
struct TEngineHash
{
	size_t operator()(const T& V) const { return (size_t)GetTypeHash(V); }
};
