/*
 * Imports CSV text into data tables and checks the rows, the reported problems and the typed
 * lookups. MakeTable supplies an empty table with its row structure set, which the import needs in
 * order to match column names to properties. Most tests feed text straight to
 * CreateTableFromCSVString, while the last one loads table assets whose descriptors name a CSV
 * file. Problems come back as texts that begin with a line number, and good rows are kept in file
 * order.
 */
#include "AssetTestFixtures.h"
#include "Engine/DataTable.h"

using FDataTableTest = FAssetTestBase;

namespace
{
// RowStruct is set before the table is handed out, because the import turns cells into
// FAssetTestRow fields through it.
UDataTable* MakeTable()
{
	UDataTable* T = NewObject<UDataTable>();
	T->RowStruct = FAssetTestRow::StaticStruct();
	return T;
}
}

TEST_F(FDataTableTest, CsvRowsImportInOrderAndBadRowsAreSkippedWithTheirLines)
{
	UDataTable* T = MakeTable();
	// The header has eight cells, so a full row has eight too, counting empty ones; "Short" has
	// three. Line numbers follow the text and not the rows: the blank line counts, and the quoted
	// line break makes "Lines" take up two.
	const FString Csv =
		"---,Bar,Beat,Kind,AssetPath,ReferenceRow,Note,Tempo\r\n"                     // 1: Tempo is no property
		"Intro,1,1,Play,/Game/Seq/S_Intro.S_Intro,,\"plain, with a comma\",120\r\n"   // 2
		"Loop,2,,EAssetTestKind::Loop,\"/Game/Seq/S_Loop.S_Loop\",Intro,\"He said \"\"hi\"\"\",\r\n" // 3: Beat empty keeps 1
		"Bad,3,1,Sideways,,,,\r\n"                                                   // 4: unknown enum name
		"Short,4,1\r\n"                                                              // 5: too few cells
		"Intro,5,1,Stop,,,,\r\n"                                                     // 6: duplicate name
		"\r\n"                                                                       // 7: blank
		"Multi,6,x,Stop,,,,\r\n"                                                     // 8: not an integer
		"Lines,7,2,Stop,,,\"two\nlines\",\r\n"                                       // 9-10
		"Last,8,3,None,,Loop,,";                                                     // 11
	const TArray<FString> Problems = T->CreateTableFromCSVString(Csv);

	// Eight named rows go in and four are dropped: Bad, Short, the second Intro and Multi.
	EXPECT_EQ(T->GetRowNames(), (TArray<FName>{FName("Intro"), FName("Loop"), FName("Lines"), FName("Last")}));
	// The unknown column plus the four dropped rows make five; the blank line is no problem.
	ASSERT_EQ(Problems.Num(), 5);
	EXPECT_TRUE(Problems[0].StartsWith("line 1:") && Problems[0].Contains("Tempo")) << *Problems[0];
	EXPECT_TRUE(Problems[1].StartsWith("line 4:") && Problems[1].Contains("Sideways")) << *Problems[1];
	EXPECT_TRUE(Problems[2].StartsWith("line 5:") && Problems[2].Contains("3 cells")) << *Problems[2];
	EXPECT_TRUE(Problems[3].StartsWith("line 6:") && Problems[3].Contains("used twice")) << *Problems[3];
	EXPECT_TRUE(Problems[4].StartsWith("line 8:") && Problems[4].Contains("Beat")) << *Problems[4];
	// Problems are logged as warnings as well as returned.
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"line 4:"}), 1);

	const FAssetTestRow* Intro = T->FindRow<FAssetTestRow>(FName("Intro"), TEXT("test"));
	ASSERT_NE(Intro, nullptr);
	EXPECT_EQ(Intro->Bar, 1); // the first "Intro", not the duplicate
	EXPECT_EQ(Intro->Kind, EAssetTestKind::Play);
	EXPECT_EQ(Intro->AssetPath.ToString(), "/Game/Seq/S_Intro.S_Intro");
	EXPECT_TRUE(Intro->ReferenceRow.IsNone());
	EXPECT_EQ(Intro->Note, "plain, with a comma");
	const FAssetTestRow* Loop = T->FindRow<FAssetTestRow>(FName("Loop"), TEXT("test"));
	ASSERT_NE(Loop, nullptr);
	EXPECT_EQ(Loop->Beat, 1);
	EXPECT_EQ(Loop->Kind, EAssetTestKind::Loop);
	// ReferenceRow holds just a name here, and the import accepts it as it stands.
	EXPECT_EQ(Loop->ReferenceRow, FName("Intro"));
	EXPECT_EQ(Loop->Note, "He said \"hi\"");
	EXPECT_EQ(T->FindRow<FAssetTestRow>(FName("Lines"), TEXT("test"))->Note, "two\nlines");
	EXPECT_EQ(T->FindRow<FAssetTestRow>(FName("Last"), TEXT("test"))->Beat, 3);
	EXPECT_EQ(T->GetRowMap().Num(), 4);
}

TEST_F(FDataTableTest, HeadersAndQuotesThatCannotBeReadStopTheImport)
{
	UDataTable* T = MakeTable();
	// The first header cell has to introduce the row names, as "---" and "Name" do in these tests.
	// "Bar" does not, so there is one problem and no row is read.
	EXPECT_EQ(T->CreateTableFromCSVString("Bar,Beat\n1,2\n").Num(), 1);
	EXPECT_EQ(T->GetRowNames().Num(), 0);
	const TArray<FString> P = T->CreateTableFromCSVString("Name,Bar\nA,1\nB,\"2\n");
	ASSERT_EQ(P.Num(), 1);
	EXPECT_TRUE(P[0].Contains("line 3") && P[0].Contains("not closed")) << *P[0];
	EXPECT_EQ(T->GetRowNames(), (TArray<FName>{FName("A")}));
}

TEST_F(FDataTableTest, FindRowChecksTheRowStructure)
{
	UDataTable* T = MakeTable();
	T->CreateTableFromCSVString("Name,Bar\nA,1\n");
	// A parent of the row structure is an accepted type, and the typed lookup returns the same
	// address as the unchecked one.
	EXPECT_EQ(T->FindRow<FTableRowBase>(FName("A"), TEXT("base")), static_cast<void*>(T->FindRowUnchecked(FName("A"))));
	// FAssetOtherRow shares the base but is no parent of FAssetTestRow, so the lookup yields null
	// instead of a row read with the wrong layout. The error carries the context text and both
	// structure names.
	EXPECT_EQ(T->FindRow<FAssetOtherRow>(FName("A"), TEXT("other")), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"other", "AssetTestRow", "AssetOtherRow"}), 1);
	EXPECT_EQ(T->FindRow<FAssetTestRow>(FName("Z"), TEXT("missing")), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"missing", "no row Z"}), 1);
	// Passing false silences the warning for a missing row; the result is null either way.
	EXPECT_EQ(T->FindRow<FAssetTestRow>(FName("Z"), TEXT("quiet"), false), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"quiet"}), 0);

	FAssetTestRow Added;
	Added.Bar = 40;
	T->AddRow(FName("B"), Added);
	// A row added in code goes after the imported ones.
	EXPECT_EQ(T->GetRowNames(), (TArray<FName>{FName("A"), FName("B")}));
	EXPECT_EQ(T->FindRow<FAssetTestRow>(FName("B"), TEXT("t"))->Bar, 40);
}

TEST_F(FDataTableTest, TableAssetReadsItsCsvBesideTheDescriptor)
{
	// SourceFile is relative to the descriptor's folder. The row structure is given as a full path
	// here and as a short name in DT_Escape; this one has to resolve for the check on GetRowStruct
	// to pass.
	WriteContent("Data/DT_Programme.json", R"({"Class": "/Script/Engine.DataTable",
		"Properties": {"RowStructName": "/Script/AssetTests.AssetTestRow", "SourceFile": "DT_Programme.csv"}})");
	WriteContent("Data/DT_Programme.csv", "Name,Bar,Beat,Kind,AssetPath\nRow_1,2,3,Loop,/Game/Seq/S.S\nRow_2,4,1,Stop,\n");
	WriteContent("Data/DT_Escape.json", R"({"Class": "/Script/Engine.DataTable",
		"Properties": {"RowStructName": "AssetTestRow", "SourceFile": "../../outside.csv"}})");
	// From Content/Data, "../../outside.csv" leads to this very file. Since it exists, an empty
	// table can be put down to the refusal and not to a missing file.
	Temp.Write("outside.csv", "Name,Bar\nStolen,1\n");

	UDataTable* T = LoadObject<UDataTable>(nullptr, "/Game/Data/DT_Programme.DT_Programme");
	ASSERT_NE(T, nullptr);
	EXPECT_EQ(T->GetRowStruct(), FAssetTestRow::StaticStruct());
	EXPECT_EQ(T->GetRowNames(), (TArray<FName>{FName("Row_1"), FName("Row_2")}));
	EXPECT_EQ(T->FindRow<FAssetTestRow>(FName("Row_1"), TEXT("t"))->Kind, EAssetTestKind::Loop);

	UDataTable* Escape = LoadObject<UDataTable>(nullptr, "/Game/Data/DT_Escape.DT_Escape");
	// A refused source does not fail the asset: the table loads, but without rows.
	ASSERT_NE(Escape, nullptr);
	EXPECT_EQ(Escape->GetRowNames().Num(), 0);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Refused path", "../../outside.csv"}), 1);
}
