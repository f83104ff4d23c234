#pragma once
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include <initializer_list>

// Drops the packages loaded from content under the given mount points
// ("/Game/"), with every object in them, and collects them, so that the next
// test loads the same names from its own files.
inline void UnloadContentPackages(std::initializer_list<const char*> MountPoints)
{
	TArray<UObject*> Loaded;
	ForEachObjectOfClass(UPackage::StaticClass(), [&](UObject* P) {
		const FString Name = P->GetName();
		for (const char* Mount : MountPoints)
			if (Name.StartsWith(Mount)) { Loaded.Add(P); break; }
	});
	for (UObject* P : Loaded)
	{
		ForEachObjectWithOuter(P, [](UObject* O) {
			if (!O->HasAnyFlags(RF_ClassDefaultObject)) { O->RemoveFromRoot(); O->MarkAsGarbage(); }
		});
		if (!P->IsRooted()) P->MarkAsGarbage();
	}
	CollectGarbage();
}
