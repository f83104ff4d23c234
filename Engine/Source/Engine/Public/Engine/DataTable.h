#pragma once
#include "UObject/Reflection.h"
#include "UObject/TableRowBase.h"

// Rows of one structure (derived from FTableRowBase) under row names, in
// table order. An asset names the row structure and a CSV file beside it in
// the engine's CSV form: the first column is the row name, then one column
// per property.
UCLASS()
class UDataTable : public UObject
{
	DECLARE_UCLASS(UDataTable, UObject)
public:
	UDataTable() = default;
	~UDataTable() override;

	// Reflected, set by the descriptor: "/Script/Pkg.RowStruct" (or its bare name)
	// and the CSV file relative to the descriptor's folder.
	FString RowStructName;
	FString SourceFile;

	// The row structure; set from RowStructName at load, or by code before AddRow.
	UScriptStruct* RowStruct = nullptr;

	const UScriptStruct* GetRowStruct() const { return RowStruct; }
	// Row names in table order.
	TArray<FName> GetRowNames() const { return RowOrder; }
	// Lookup by name; GetRowNames gives the order.
	const TMap<FName, uint8*>& GetRowMap() const { return RowMap; }
	uint8* FindRowUnchecked(FName RowName) const;

	// The row, when the table's structure is T or derives from it; a missing
	// row is logged with ContextString unless bWarnIfRowMissing is false.
	template <class T>
	T* FindRow(FName RowName, const TCHAR* ContextString, bool bWarnIfRowMissing = true) const
	{
		return reinterpret_cast<T*>(FindRowChecked(RowName, T::StaticStruct(), ContextString, bWarnIfRowMissing));
	}

	// Copies RowData (of the table's structure) under RowName, replacing a row of that name.
	void AddRow(FName RowName, const FTableRowBase& RowData);
	void RemoveRow(FName RowName);
	void EmptyTable();

	// Replaces the rows with those of a CSV text. Each problem (a bad row with
	// its line, an unknown column) is logged and returned; good rows still load.
	TArray<FString> CreateTableFromCSVString(const FString& InString);

	void PostLoad() override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;

private:
	uint8* FindRowChecked(FName RowName, const UScriptStruct* Wanted, const TCHAR* ContextString, bool bWarnIfRowMissing) const;
	TArray<FString> ImportCSV(const FString& Text, const FString& Source);
	uint8* AllocateRow() const;
	void FreeRow(uint8* Row) const;

	TArray<FName> RowOrder;
	TMap<FName, uint8*> RowMap;
};
