#pragma once
#include "HAL/Platform.h"
#include "Containers/Array.h"
#include "Containers/String.h"

// Whole-file reads and writes.
struct FFileHelper
{
	// UTF-8 text; a leading byte-order mark is dropped.
	static bool LoadFileToString(FString& Result, const TCHAR* Filename);
	static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename);
	// Creates the missing parent directories.
	static bool SaveStringToFile(const FString& String, const TCHAR* Filename);
	static bool SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename);
};
