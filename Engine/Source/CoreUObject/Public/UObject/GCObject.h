#pragma once
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

// What the collector hands to whoever holds object references: every object
// reported is kept alive; a reference to a garbage object is cleared.
class FReferenceCollector
{
public:
	virtual ~FReferenceCollector() = default;
	virtual void HandleObjectReference(UObject*& Object) = 0;

	template <typename T> void AddReferencedObject(T*& Object)
	{
		UObject* O = Object;
		HandleObjectReference(O);
		Object = static_cast<T*>(O);
	}
	template <typename T> void AddReferencedObject(TObjectPtr<T>& Object)
	{
		UObject* O = Object.Get();
		HandleObjectReference(O);
		Object = static_cast<T*>(O);
	}
	template <typename T> void AddReferencedObjects(TArray<T*>& Objects)
	{
		for (T*& O : Objects) AddReferencedObject(O);
	}
	template <typename T> void AddReferencedObjects(TArray<TObjectPtr<T>>& Objects)
	{
		for (TObjectPtr<T>& O : Objects) AddReferencedObject(O);
	}
};

// A native holder of object references, asked for them at every collection.
class FGCObject
{
public:
	FGCObject();
	virtual ~FGCObject();
	FGCObject(const FGCObject&);
	FGCObject& operator=(const FGCObject&) { return *this; }
	virtual void AddReferencedObjects(FReferenceCollector& Collector) = 0;
	virtual FString GetReferencerName() const = 0;
};
