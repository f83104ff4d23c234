#pragma once
#include "UObject/Class.h"

// A class reference limited to T and its subclasses.
template <typename T>
class TSubclassOf
{
public:
	TSubclassOf() = default;
	TSubclassOf(std::nullptr_t) {}
	TSubclassOf(UClass* C) : Class(C) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSubclassOf(const TSubclassOf<U>& O) : Class(O.Get()) {}
	// The class, or none when it is not T or a subclass of T.
	UClass* Get() const { return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr; }
	operator UClass*() const { return Get(); }
	UClass* operator->() const { return Get(); }
	T* GetDefaultObject() const { UClass* C = Get(); return C ? static_cast<T*>(C->GetDefaultObject()) : nullptr; }
	friend bool operator==(const TSubclassOf& A, const TSubclassOf& B) { return A.Class == B.Class; }

private:
	UClass* Class = nullptr;
};
static_assert(sizeof(TSubclassOf<UObject>) == sizeof(UClass*));
