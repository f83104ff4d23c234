#pragma once
#include "CoreMinimal.h"
#include <nlohmann/json.hpp>

// One asset descriptor file, read and parsed. Reading touches no object, so
// it may run on any thread.
struct FAssetDescriptor
{
	FString PackageName;
	FString Filename;
	nlohmann::ordered_json Json;
	// "<file>:<line>:<column>: <reason>" when the file is missing or malformed.
	FString Error;

	bool IsValid() const { return Error.IsEmpty(); }
	// The "Class" text, or empty.
	FString GetClassText() const;
	// The descriptor of a content class ("Class": "Class").
	bool IsContentClass() const;

	static FAssetDescriptor Read(const FString& PackageName, const FString& Filename);
	static FAssetDescriptor Parse(const FString& PackageName, const FString& Filename, const FString& Text);
};

namespace AssetDescriptorText
{
	// A JSON value as property import text: strings as they are, true/false as
	// True/False, numbers as written, null as None, arrays as (a,b) and objects
	// as (Key=Value,...) with strings quoted where the text needs it.
	FString ToImportText(const nlohmann::ordered_json& Value);
	// "line L, column C" of a byte offset in Text.
	FString DescribeOffset(const FString& Text, size_t ByteOffset);
}
