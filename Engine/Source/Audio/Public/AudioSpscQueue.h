#pragma once
#include "HAL/Platform.h"
#include <atomic>
#include <memory>
#include <type_traits>

// Bounded lock-free queue for exactly one producer thread and one consumer
// thread. Storage is allocated once, so neither side ever allocates.
template <typename T>
class TAudioSpscQueue
{
	static_assert(std::is_trivially_copyable_v<T>, "items cross threads by copy");

public:
	// Capacity is rounded up to a power of two.
	explicit TAudioSpscQueue(uint32 InCapacity)
	{
		uint32 Cap = 1;
		while (Cap < InCapacity) Cap <<= 1;
		Mask = Cap - 1;
		Items.reset(new T[Cap]);
	}

	uint32 Capacity() const { return Mask + 1; }

	// Producer side. False when full; the item is not queued and is counted.
	bool Enqueue(const T& Item)
	{
		const uint64 T0 = Tail.load(std::memory_order_relaxed);
		if (T0 - Head.load(std::memory_order_acquire) > Mask)
		{
			Rejected.fetch_add(1, std::memory_order_relaxed);
			return false;
		}
		Items[T0 & Mask] = Item;
		Tail.store(T0 + 1, std::memory_order_release);
		return true;
	}

	// Consumer side. False when empty.
	bool Dequeue(T& Out)
	{
		const uint64 H = Head.load(std::memory_order_relaxed);
		if (H == Tail.load(std::memory_order_acquire)) return false;
		Out = Items[H & Mask];
		Head.store(H + 1, std::memory_order_release);
		return true;
	}

	// Items refused because the queue was full, since construction.
	uint64 GetNumRejected() const { return Rejected.load(std::memory_order_relaxed); }

	bool IsEmpty() const { return Head.load(std::memory_order_acquire) == Tail.load(std::memory_order_acquire); }

private:
	std::unique_ptr<T[]> Items;
	uint32 Mask = 0;
	alignas(64) std::atomic<uint64> Head{0};
	alignas(64) std::atomic<uint64> Tail{0};
	std::atomic<uint64> Rejected{0};
};
