/*
 * Tracks an object by slot index and serial number instead of by address. Set takes both numbers
 * from the global object array, and Get hands them back to it, so a freed object is noticed
 * without reading its memory.
 */
#pragma once
#include "UObject/UObjectArray.h"

// A weak reference to an object: null once the object is freed; Get() also
// reads null while the object is garbage, unless asked otherwise.
template <typename T>
class TWeakObjectPtr
{
public:
	TWeakObjectPtr() = default;
	TWeakObjectPtr(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, const T*>>>
	TWeakObjectPtr(U* Obj) { Set(Obj); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, const T*>>>
	TWeakObjectPtr(const TWeakObjectPtr<U>& O) : Index(O.GetIndex()), Serial(O.GetSerialNumber()) {}

	template <typename U> TWeakObjectPtr& operator=(U* Obj) { Set(Obj); return *this; }

	T* Get(bool bEvenIfGarbage = false) const
	{
		UObject* O = FUObjectArray::Get().Resolve(Index, Serial);
		// Garbage objects still hold their slot, so the array returns them and the flag has to be
		// tested here.
		if (!O || (!bEvenIfGarbage && O->IsGarbage())) return nullptr;
		return static_cast<T*>(O);
	}
	bool IsValid(bool bEvenIfGarbage = false) const { return Get(bEvenIfGarbage) != nullptr; }
	// A garbage object that still has its slot is not stale, nor is a pointer that was never set.
	bool IsStale() const { return Index >= 0 && Get(true) == nullptr; }
	bool IsExplicitlyNull() const { return Index < 0; }
	void Reset() { Index = -1; Serial = 0; }
	T* operator->() const { return Get(); }
	T& operator*() const { return *Get(); }
	explicit operator bool() const { return IsValid(); }
	bool HasSameIndexAndSerialNumber(const TWeakObjectPtr& O) const { return Index == O.Index && Serial == O.Serial; }
	friend bool operator==(const TWeakObjectPtr& A, const TWeakObjectPtr& B) { return A.Index == B.Index && A.Serial == B.Serial; }
	// Garbage is included, so a pointer to an object marked as garbage still equals that object.
	friend bool operator==(const TWeakObjectPtr& A, const T* B) { return A.Get(true) == B; }
	friend uint32 GetTypeHash(const TWeakObjectPtr& W) { return (uint32)W.Index ^ ((uint32)W.Serial << 16); }
	int32 GetIndex() const { return Index; }
	int32 GetSerialNumber() const { return Serial; }

private:
	template <typename U> void Set(U* Obj)
	{
		const UObject* O = static_cast<const UObject*>(Obj);
		// An object without a slot cannot be tracked, so the pointer becomes explicitly null.
		if (O && O->GetUniqueID() >= 0)
		{
			Index = O->GetUniqueID();
			Serial = FUObjectArray::Get().GetSerial(Index);
		}
		else Reset();
	}
	int32 Index = -1;
	int32 Serial = 0;
};

using FWeakObjectPtr = TWeakObjectPtr<UObject>;
