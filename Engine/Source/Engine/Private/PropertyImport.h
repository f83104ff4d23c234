#pragma once
#include "UObject/Property.h"
#include <nlohmann/json.hpp>

namespace PropertyImport
{
	// Imports Text into the value at ValuePtr through a scratch copy, so that a
	// bad value leaves the old one untouched.
	bool ImportValue(const FProperty* Prop, void* ValuePtr, const FString& Text, FString* OutError);

	// Sets the properties of a JSON object on Obj in order. An unknown name or
	// a bad value is logged with the file and the key path (Where + ".Name")
	// and skipped; the others are still set. Returns the number set.
	int32 ApplyJsonProperties(UObject* Obj, const nlohmann::ordered_json& Properties, const FString& File, const FString& Where);
}
