#pragma once
#include "UObject/Reflection.h"

// The base of data-table row structures.
struct FTableRowBase
{
	DECLARE_USTRUCT_ROOT(FTableRowBase)
	virtual ~FTableRowBase() = default;
	virtual void OnPostDataImport() {}
};
