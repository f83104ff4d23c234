/*
 * Keeps table rows as raw memory blocks laid out by RowStruct; RowMap owns each block by name and
 * RowOrder lists the names in the order they were added. Rows come from AddRow or from ImportCSV,
 * which PostLoad runs on the file named by SourceFile. Building and freeing a block both go
 * through RowStruct, so it must not change while rows exist. Lookups return pointers to the
 * table's own blocks, which end with RemoveRow, EmptyTable or a new import.
 */
#include "Engine/DataTable.h"
#include "CsvParser.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "PropertyImport.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include <algorithm>
#include <new>

DEFINE_LOG_CATEGORY_STATIC(LogDataTable, Log, All);

IMPLEMENT_UCLASS(UDataTable, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(RowStructName, CPF_Edit);
	BF_PROPERTY(SourceFile, CPF_Edit);
}

UDataTable::~UDataTable()
{
	EmptyTable();
}

// The alignment is the structure's own but at least that of max_align_t, and the size is at least
// one byte even for an empty structure. FreeRow has to pass the same alignment to operator delete.
uint8* UDataTable::AllocateRow() const
{
	const std::align_val_t Align{std::max<size_t>((size_t)RowStruct->MinAlignment, alignof(std::max_align_t))};
	void* Mem = ::operator new((size_t)std::max(RowStruct->PropertiesSize, 1), Align);
	RowStruct->InitializeStruct(Mem);
	return static_cast<uint8*>(Mem);
}

void UDataTable::FreeRow(uint8* Row) const
{
	RowStruct->DestroyStruct(Row);
	::operator delete(Row, std::align_val_t(std::max<size_t>((size_t)RowStruct->MinAlignment, alignof(std::max_align_t))));
}

uint8* UDataTable::FindRowUnchecked(FName RowName) const
{
	uint8* const* R = RowMap.Find(RowName);
	return R ? *R : nullptr;
}

// The result is an untyped pointer, so RowStruct must be Wanted or derive from it. A missing
// structure or a mismatch is logged as an error; a None name returns null without a log, and a
// missing row is logged only on request.
uint8* UDataTable::FindRowChecked(FName RowName, const UScriptStruct* Wanted, const TCHAR* ContextString, bool bWarnIfRowMissing) const
{
	const char* Context = ContextString ? ContextString : "";
	if (!RowStruct)
	{
		UE_LOG(LogDataTable, Error, "%s: %s has no row structure", Context, *GetPathName());
		return nullptr;
	}
	if (!RowStruct->IsChildOf(Wanted))
	{
		UE_LOG(LogDataTable, Error, "%s: %s holds %s rows, not %s", Context, *GetPathName(), *RowStruct->GetName(), *Wanted->GetName());
		return nullptr;
	}
	if (RowName.IsNone()) return nullptr;
	uint8* Row = FindRowUnchecked(RowName);
	if (!Row && bWarnIfRowMissing)
		UE_LOG(LogDataTable, Warning, "%s: %s has no row %s", Context, *GetPathName(), *RowName.ToString());
	return Row;
}

void UDataTable::AddRow(FName RowName, const FTableRowBase& RowData)
{
	if (!RowStruct || RowName.IsNone()) return;
	// RowData arrives as a base reference, so its dynamic type is compared first: the copy below
	// treats it as a whole RowStruct and would read past the end of a smaller type. The match is
	// exact, so a derived type is refused too.
	if (RowStruct->Ops.Type && *RowStruct->Ops.Type != typeid(RowData))
	{
		UE_LOG(LogDataTable, Error, "%s: a row added as %s is not a %s", *GetPathName(), typeid(RowData).name(), *RowStruct->GetName());
		return;
	}
	// An existing row is overwritten in place and keeps its position in RowOrder.
	uint8* Row = FindRowUnchecked(RowName);
	if (!Row)
	{
		Row = AllocateRow();
		RowMap.Add(RowName, Row);
		RowOrder.Add(RowName);
	}
	RowStruct->CopyScriptStruct(Row, &RowData);
}

void UDataTable::RemoveRow(FName RowName)
{
	if (uint8* Row = FindRowUnchecked(RowName))
	{
		FreeRow(Row);
		RowMap.Remove(RowName);
		RowOrder.Remove(RowName);
	}
}

void UDataTable::EmptyTable()
{
	for (auto& [Name, Row] : RowMap) FreeRow(Row);
	RowMap.Empty();
	RowOrder.Empty();
}

TArray<FString> UDataTable::CreateTableFromCSVString(const FString& InString)
{
	return ImportCSV(InString, GetPathName());
}

TArray<FString> UDataTable::ImportCSV(const FString& Text, const FString& Source)
{
	TArray<FString> Problems;
	auto Problem = [&](const FString& P) {
		UE_LOG(LogDataTable, Warning, "%s: %s", *Source, *P);
		Problems.Add(P);
	};
	// The old rows go first, so an import stopped by a missing structure or a bad header leaves an
	// empty table.
	EmptyTable();
	if (!RowStruct)
	{
		Problem("the table has no row structure; no rows imported");
		return Problems;
	}
	TArray<FCsvRow> Rows;
	FString ParseError;
	if (!CsvParser::Parse(Text, Rows, ParseError)) Problem(ParseError + "; the rest of the file is not imported");
	if (Rows.Num() == 0) return Problems;

	const FCsvRow& Header = Rows[0];
	const FString First = Header.Cells[0].TrimStartAndEnd();
	if (!First.Equals("Name", ESearchCase::IgnoreCase) && First != "---")
	{
		Problem(FString::Printf("line %d: the first column holds the row names (header \"Name\" or \"---\"), not \"%s\"; no rows imported", Header.Line, *First));
		return Problems;
	}
	// Columns runs parallel to the header cells, with null for the row-name column and for ignored
	// ones. With the header Name,Damage,Foo and no property Foo it holds null, Damage, null, so
	// Columns[C] matches Row.Cells[C].
	TArray<FProperty*> Columns;
	Columns.Add(nullptr);
	for (int32 C = 1; C < Header.Cells.Num(); ++C)
	{
		const FString ColName = Header.Cells[C].TrimStartAndEnd();
		FProperty* P = RowStruct->FindPropertyByName(FName(ColName));
		if (!P) Problem(FString::Printf("line %d: %s has no property %s; the column is ignored", Header.Line, *RowStruct->GetName(), *ColName));
		else if (Columns.Contains(P))
		{
			Problem(FString::Printf("line %d: the column %s appears twice; the second is ignored", Header.Line, *ColName));
			P = nullptr;
		}
		Columns.Add(P);
	}

	for (int32 R = 1; R < Rows.Num(); ++R)
	{
		const FCsvRow& Row = Rows[R];
		if (Row.Cells.Num() == 1 && Row.Cells[0].TrimStartAndEnd().IsEmpty()) continue; // blank line
		if (Row.Cells.Num() != Header.Cells.Num())
		{
			Problem(FString::Printf("line %d: %d cells where the header has %d; row skipped", Row.Line, Row.Cells.Num(), Header.Cells.Num()));
			continue;
		}
		const FName RowName(Row.Cells[0].TrimStartAndEnd());
		if (RowName.IsNone())
		{
			Problem(FString::Printf("line %d: the row has no name; row skipped", Row.Line));
			continue;
		}
		if (RowMap.Contains(RowName))
		{
			Problem(FString::Printf("line %d: the row name %s is used twice; row skipped", Row.Line, *RowName.ToString()));
			continue;
		}
		// The block stays out of RowMap until its cells have all been converted; a bad value frees
		// it, so lookups never find a half-filled row.
		uint8* Data = AllocateRow();
		bool bOk = true;
		for (int32 C = 1; C < Row.Cells.Num() && bOk; ++C)
		{
			FProperty* P = Columns[C];
			if (!P || Row.Cells[C].IsEmpty()) continue; // an empty cell keeps the default
			FString Err;
			if (!PropertyImport::ImportValue(P, P->ContainerPtrToValuePtr(Data), Row.Cells[C], &Err))
			{
				Problem(FString::Printf("line %d: column %s: bad value '%s': %s; row skipped", Row.Line, *P->GetName(), *Row.Cells[C], *Err));
				bOk = false;
			}
		}
		if (!bOk)
		{
			FreeRow(Data);
			continue;
		}
		reinterpret_cast<FTableRowBase*>(Data)->OnPostDataImport();
		RowMap.Add(RowName, Data);
		RowOrder.Add(RowName);
	}
	return Problems;
}

void UDataTable::PostLoad()
{
	Super::PostLoad();
	if (!RowStructName.IsEmpty())
	{
		UScriptStruct* S = FTypeRegistry::Get().FindStruct(RowStructName);
		if (!S || !S->IsChildOf(FTableRowBase::StaticStruct()))
			UE_LOG(LogDataTable, Error, "%s: RowStructName: %s is not a data-table row structure", *GetPathName(), *RowStructName);
		else if (S != RowStruct)
		{
			// The old rows must be destroyed through the structure that built them, so this comes
			// before the assignment.
			EmptyTable();
			RowStruct = S;
		}
	}
	if (SourceFile.IsEmpty()) return;
	FString File, Text;
	if (!FPackageName::TryGetFileBesidePackage(GetPackage() ? GetPackage()->GetName() : FString(), SourceFile, File)) return;
	if (!FFileHelper::LoadFileToString(Text, *File))
	{
		UE_LOG(LogDataTable, Error, "%s: cannot read the rows file %s", *GetPathName(), *File);
		return;
	}
	ImportCSV(Text, File);
}

// The row blocks are plain memory, so object references inside them have to be reported here, row
// by row. Collecting the reference-bearing properties first lets a table without them skip the
// walk.
void UDataTable::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	if (!RowStruct) return;
	TArray<FProperty*> Refs;
	for (FProperty* P : RowStruct->GetAllProperties())
		if (P->ContainsObjectReference()) Refs.Add(P);
	if (Refs.Num() == 0) return;
	for (auto& [Name, Row] : RowMap)
		for (FProperty* P : Refs) P->AddReferencedObjects(P->ContainerPtrToValuePtr(Row), Collector);
}
