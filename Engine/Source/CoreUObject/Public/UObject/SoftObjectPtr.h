/*
 * Names an object by path while caching where it was last found, so holding one does not keep the
 * object alive. Reads try the cache first and then look the path up in memory; LoadSynchronous is
 * the step that goes on to load. The path alone decides equality and nullness.
 */
#pragma once
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtrTemplates.h"

// A soft reference: a path plus a cached weak reference to the loaded object.
template <typename T>
class TSoftObjectPtr
{
public:
	TSoftObjectPtr() = default;
	TSoftObjectPtr(std::nullptr_t) {}
	TSoftObjectPtr(const FSoftObjectPath& P) : Path(P) {}
	TSoftObjectPtr(T* Obj) : Path(Obj), Cached(Obj) {}

	T* Get() const
	{
		if (T* C = Cached.Get()) return C;
		UObject* O = Path.ResolveObject();
		// An object of another class at this path counts as absent, which keeps the cast valid.
		T* Typed = O && O->IsA(T::StaticClass()) ? static_cast<T*>(O) : nullptr;
		Cached = Typed;
		return Typed;
	}
	T* LoadSynchronous() const
	{
		if (T* C = Get()) return C;
		UObject* O = Path.TryLoad();
		T* Typed = O && O->IsA(T::StaticClass()) ? static_cast<T*>(O) : nullptr;
		Cached = Typed;
		return Typed;
	}
	const FSoftObjectPath& ToSoftObjectPath() const { return Path; }
	FString ToString() const { return Path.ToString(); }
	FString GetAssetName() const { return Path.GetAssetName(); }
	bool IsNull() const { return Path.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	bool IsPending() const { return !IsNull() && !IsValid(); }
	void Reset() { Path.Reset(); Cached.Reset(); }
	friend bool operator==(const TSoftObjectPtr& A, const TSoftObjectPtr& B) { return A.Path == B.Path; }

private:
	FSoftObjectPath Path;
	mutable TWeakObjectPtr<T> Cached;
};
