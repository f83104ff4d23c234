#pragma once
#include "CoreMinimal.h"

// Comma-separated values as the engine writes data tables: cells separated by
// commas, a cell in double quotes may hold commas, line breaks and doubled
// quotes (""), lines end with LF or CRLF.
struct FCsvRow
{
	int32 Line = 0; // where the row begins, from 1
	TArray<FString> Cells;
};

namespace CsvParser
{
	// False (Error: "line N: ...") on an unterminated quoted cell; the rows
	// before it are kept.
	bool Parse(const FString& Text, TArray<FCsvRow>& OutRows, FString& OutError);
}
