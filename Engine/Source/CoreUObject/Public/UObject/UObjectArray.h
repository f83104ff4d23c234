#pragma once
#include "UObject/Object.h"
#include <vector>

// Every live object has a slot; a slot's serial number changes whenever it is
// reused, so that weak pointers (index + serial) to freed objects read as null.
class FUObjectArray
{
public:
	struct FItem
	{
		UObject* Object = nullptr;
		int32 Serial = 0;
	};
	static FUObjectArray& Get();
	int32 Add(UObject* Obj);
	void Free(int32 Index);
	UObject* Resolve(int32 Index, int32 Serial) const
	{
		if (Index < 0 || Index >= (int32)Items.size()) return nullptr;
		const FItem& I = Items[(size_t)Index];
		return I.Serial == Serial ? I.Object : nullptr;
	}
	int32 GetSerial(int32 Index) const { return Items[(size_t)Index].Serial; }
	int32 Num() const { return (int32)Items.size(); }
	UObject* GetObjectAt(int32 Index) const { return Items[(size_t)Index].Object; }
	int32 NumLive() const { return LiveCount; }

private:
	std::vector<FItem> Items;
	std::vector<int32> FreeList;
	int32 LiveCount = 0;
};
