/*
 * When BF_COUNT_ALLOCATIONS is defined, the replaced operators add one to a shared atomic for each
 * allocation request, then hand the work to the C heap. A measurement is the difference between
 * two Now() readings.
 */
#pragma once
#include <atomic>
#include <cstddef>

// Counts heap allocations of the whole program: include in exactly one
// source of a benchmark program, which then replaces global new and delete.
namespace AllocationCounter
{
inline std::atomic<long long> Count{0};
inline long long Now() { return Count.load(std::memory_order_relaxed); }
}

#ifdef BF_COUNT_ALLOCATIONS
#include <cstdlib>
#include <new>
void* operator new(std::size_t N)
{
	AllocationCounter::Count.fetch_add(1, std::memory_order_relaxed);
	if (void* P = std::malloc(N ? N : 1)) return P;
	throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array counts once.
void* operator new[](std::size_t N) { return operator new(N); }
void* operator new(std::size_t N, std::align_val_t A)
{
	AllocationCounter::Count.fetch_add(1, std::memory_order_relaxed);
	std::size_t Al = (std::size_t)A;
	// aligned_alloc wants a multiple of the alignment: 20 bytes at alignment 16 become 32.
	if (void* P = std::aligned_alloc(Al, (N + Al - 1) / Al * Al)) return P;
	throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete(void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
#endif
