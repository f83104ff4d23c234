/*
 * Wraps a raw object pointer so that it can be used almost like a T*, converting from and to plain
 * pointers implicitly. The wrapper does no counting and has no destructor: the object stays alive
 * only if the holder reports the reference to the collector, through reflection or
 * AddReferencedObjects.
 */
#pragma once
#include "UObject/Object.h"

// A strong object reference held by reflected members: the collector follows it.
template <typename T>
class TObjectPtr
{
public:
	TObjectPtr() = default;
	TObjectPtr(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TObjectPtr(U* P) : Ptr(P) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TObjectPtr(const TObjectPtr<U>& P) : Ptr(P.Get()) {}
	T* Get() const { return Ptr; }
	operator T*() const { return Ptr; }
	T* operator->() const { return Ptr; }
	T& operator*() const { return *Ptr; }
	explicit operator bool() const { return Ptr != nullptr; }
	friend bool operator==(const TObjectPtr& A, const TObjectPtr& B) { return A.Ptr == B.Ptr; }
	friend bool operator==(const TObjectPtr& A, const T* B) { return A.Ptr == B; }
	friend bool operator==(const TObjectPtr& A, std::nullptr_t) { return A.Ptr == nullptr; }
	friend uint32 GetTypeHash(const TObjectPtr& P) { return (uint32)(UPTRINT)P.Ptr; }

private:
	T* Ptr = nullptr;
};
// Object properties read the member's memory directly as a UObject*, so nothing may be added
// beside Ptr.
static_assert(sizeof(TObjectPtr<UObject>) == sizeof(UObject*));
