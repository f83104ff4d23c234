/*
 * Writes values given as text or JSON into object properties by way of the reflection data.
 * ApplyJsonProperties finds each property by name, turns its JSON value into import text and has
 * ImportValue parse and store it.
 */
#include "PropertyImport.h"
#include "AssetDescriptor.h"
#include <algorithm>
#include <new>

DEFINE_LOG_CATEGORY_STATIC(LogAssetProperties, Log, All);

bool PropertyImport::ImportValue(const FProperty* Prop, void* ValuePtr, const FString& Text, FString* OutError)
{
	const std::align_val_t Align{std::max<size_t>((size_t)Prop->Alignment, alignof(std::max_align_t))};
	void* Scratch = ::operator new((size_t)std::max(Prop->ElementSize, 1), Align);
	Prop->InitializeValue(Scratch);
	// Starting from the current value means that whatever the import does not touch keeps its
	// content when the scratch is copied back.
	Prop->CopyValue(Scratch, ValuePtr);
	const bool bOk = Prop->ImportTextString(Text, Scratch, OutError);
	if (bOk) Prop->CopyValue(ValuePtr, Scratch);
	// The raw buffer knows nothing of the value in it, so the value is destroyed before the memory
	// is freed, on failure too.
	Prop->DestroyValue(Scratch);
	::operator delete(Scratch, Align);
	return bOk;
}

int32 PropertyImport::ApplyJsonProperties(UObject* Obj, const nlohmann::ordered_json& Properties, const FString& File, const FString& Where)
{
	// A null value counts as "no properties" and is not reported.
	if (Properties.is_null()) return 0;
	if (!Properties.is_object())
	{
		UE_LOG(LogAssetProperties, Error, "%s: %s: expected an object of property values; skipped", *File, *Where);
		return 0;
	}
	int32 Count = 0;
	for (const auto& [Key, Value] : Properties.items())
	{
		const FString Path = Where + "." + FString(Key);
		FProperty* P = Obj->GetClass()->FindPropertyByName(FName(FString(Key)));
		if (!P)
		{
			UE_LOG(LogAssetProperties, Warning, "%s: %s: %s has no property %s; skipped", *File, *Path, *Obj->GetClass()->GetName(), Key.c_str());
			continue;
		}
		FString Err;
		const FString Text = AssetDescriptorText::ToImportText(Value);
		if (!ImportValue(P, P->ContainerPtrToValuePtr(static_cast<void*>(Obj)), Text, &Err))
		{
			UE_LOG(LogAssetProperties, Warning, "%s: %s: bad value '%s': %s; skipped", *File, *Path, *Text, *Err);
			continue;
		}
		++Count;
	}
	return Count;
}
