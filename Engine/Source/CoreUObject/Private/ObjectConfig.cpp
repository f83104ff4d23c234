/*
 * Moves values from the loaded configuration cache into an object's reflected properties, and
 * separately checks the cache for sections that name unknown classes. Both parts log a problem and
 * carry on, so one bad entry does not stop the rest. Converting text to a value is left to each
 * property's ImportTextString.
 */
#include "UObject/Object.h"
#include "UObject/Class.h"
#include "UObject/Property.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/ConfigCacheIni.h"

DEFINE_LOG_CATEGORY_STATIC(LogObjectConfig, Log, All);

// Reads the class's section ("/Script/Package.Class") of its configuration file
// into the CPF_Config properties. Unknown keys and bad values are logged and
// skipped; the property keeps its value.
void UObject::LoadConfig(UClass* ConfigClass)
{
	UClass* C = ConfigClass ? ConfigClass : GetClass();
	FName ConfigName = C->GetConfigName();
	if (!GConfig || ConfigName.IsNone()) return;
	const FString Section = C->GetPathName();
	const FConfigSection* S = GConfig->FindSection(*Section, ConfigName.ToString());
	if (!S) return;
	for (const FConfigEntry& Entry : S->GetEntries())
	{
		// The flag test keeps a config file from writing to properties that are not marked
		// CPF_Config.
		FProperty* P = C->FindPropertyByName(Entry.Key);
		if (!P || !P->HasAnyPropertyFlags(CPF_Config))
		{
			UE_LOG(LogObjectConfig, Warning, "[%s] in %s: %s is not a config property of %s; skipped", *Section,
			       *ConfigName.ToString(), *Entry.Key.ToString(), *C->GetName());
			continue;
		}
		void* Dest = P->ContainerPtrToValuePtr(static_cast<void*>(this));
		if (FArrayProperty* A = CastField<FArrayProperty>(P))
		{
			// An entry replaces the whole array, and a rejected value leaves no gap. With values
			// 1, x, 3 for an integer array, x grows it to two, fails and shrinks it back to one,
			// so the result is 1, 3.
			A->SetNum(Dest, 0);
			for (const FString& V : Entry.Values)
			{
				int32 I = A->Num(Dest);
				A->SetNum(Dest, I + 1);
				FString Err;
				if (!A->Inner->ImportTextString(V, A->GetElement(Dest, I), &Err))
				{
					UE_LOG(LogObjectConfig, Warning, "[%s] %s=%s: %s; value skipped", *Section, *Entry.Key.ToString(), *V, *Err);
					A->SetNum(Dest, I);
				}
			}
			continue;
		}
		// When a key is repeated, a non-array property takes the last value.
		if (Entry.Values.IsEmpty()) continue;
		FString Err;
		if (!P->ImportTextString(Entry.Values.Last(), Dest, &Err))
			UE_LOG(LogObjectConfig, Warning, "[%s] %s=%s: %s; kept the default", *Section, *Entry.Key.ToString(), *Entry.Values.Last(), *Err);
	}
}

// Reports through the log alone; sections without the /Script/ prefix are not treated as class
// names.
void ValidateConfigClassSections()
{
	if (!GConfig) return;
	TArray<FString> Files;
	GConfig->GetConfigFilenames(Files);
	for (const FString& File : Files)
	{
		const FConfigFile* F = GConfig->FindConfigFile(File);
		if (!F) continue;
		TArray<FString> Sections;
		F->GetSectionNames(Sections);
		for (const FString& S : Sections)
		{
			if (!S.StartsWith("/Script/")) continue;
			if (!FTypeRegistry::Get().FindClass(S))
				UE_LOG(LogObjectConfig, Warning, "%s ini: section [%s] names no known class; skipped", *File, *S);
		}
	}
}
