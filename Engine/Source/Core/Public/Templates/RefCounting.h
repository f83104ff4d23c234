/*
 * Keeps an object's reference count inside the object, so a raw pointer can be wrapped again later
 * and still share the one count. TRefCountPtr calls AddRef when it takes a pointer and Release
 * when it lets go; the Release that brings the count to zero deletes the object. A new object
 * starts at zero, so it lives until its first holder lets go.
 */
#pragma once
#include "HAL/Platform.h"
#include <atomic>
#include <utility>

// Intrusive reference counting: T provides AddRef() and Release(), and
// Release() deletes the object when the count reaches zero.
class FRefCountedObject
{
public:
	FRefCountedObject() = default;
	FRefCountedObject(const FRefCountedObject&) = delete;
	FRefCountedObject& operator=(const FRefCountedObject&) = delete;
	virtual ~FRefCountedObject() = default;

	uint32 AddRef() const { return ++NumRefs; }
	uint32 Release() const
	{
		// N holds the atomic decrement's own result: just one thread can see zero, and the return
		// after delete this must not touch a member.
		const uint32 N = --NumRefs;
		if (N == 0) delete this;
		return N;
	}
	uint32 GetRefCount() const { return NumRefs.load(); }

private:
	mutable std::atomic<uint32> NumRefs{0};
};

template <typename ReferencedType>
class TRefCountPtr
{
public:
	TRefCountPtr() = default;
	TRefCountPtr(ReferencedType* InReference) : Reference(InReference)
	{
		if (Reference) Reference->AddRef();
	}
	TRefCountPtr(const TRefCountPtr& Other) : TRefCountPtr(Other.Reference) {}
	template <typename OtherType>
	TRefCountPtr(const TRefCountPtr<OtherType>& Other) : TRefCountPtr(Other.GetReference()) {}
	TRefCountPtr(TRefCountPtr&& Other) noexcept : Reference(Other.Reference) { Other.Reference = nullptr; }
	~TRefCountPtr()
	{
		if (Reference) Reference->Release();
	}

	TRefCountPtr& operator=(ReferencedType* InReference)
	{
		if (Reference != InReference)
		{
			// The new reference is stored and counted before the old one is released, since that
			// release may run a destructor that reads this pointer or drops the last other
			// reference to the new object.
			ReferencedType* Old = Reference;
			Reference = InReference;
			if (Reference) Reference->AddRef();
			if (Old) Old->Release();
		}
		return *this;
	}
	TRefCountPtr& operator=(const TRefCountPtr& Other) { return *this = Other.Reference; }
	TRefCountPtr& operator=(TRefCountPtr&& Other) noexcept
	{
		if (this != &Other)
		{
			ReferencedType* Old = Reference;
			Reference = Other.Reference;
			Other.Reference = nullptr;
			if (Old) Old->Release();
		}
		return *this;
	}

	ReferencedType* operator->() const { return Reference; }
	ReferencedType& operator*() const { return *Reference; }
	operator ReferencedType*() const { return Reference; }
	ReferencedType* GetReference() const { return Reference; }
	bool IsValid() const { return Reference != nullptr; }
	void SafeRelease() { *this = nullptr; }
	uint32 GetRefCount() const { return Reference ? Reference->GetRefCount() : 0; }

	bool operator==(const TRefCountPtr& Other) const { return Reference == Other.Reference; }
	bool operator==(ReferencedType* Other) const { return Reference == Other; }

private:
	ReferencedType* Reference = nullptr;
};
