/*
 * Splits the text into rows in one forward pass, while Line counts line feeds, including those
 * inside quotes, so that rows and errors report the line where they begin. A row reaches OutRows
 * only once it is complete.
 */
#include "CsvParser.h"

bool CsvParser::Parse(const FString& Text, TArray<FCsvRow>& OutRows, FString& OutError)
{
	const std::string& S = Text.ToStdString();
	const size_t N = S.size();
	size_t I = 0;
	int32 Line = 1;
	while (I < N)
	{
		FCsvRow Row;
		Row.Line = Line;
		std::string Cell;
		bool bRowDone = false;
		while (!bRowDone)
		{
			Cell.clear();
			if (I < N && S[I] == '"')
			{
				const int32 StartLine = Line;
				++I;
				for (;;)
				{
					if (I >= N)
					{
						OutError = FString::Printf("line %d: a quoted cell is not closed", StartLine);
						return false;
					}
					const char C = S[I++];
					if (C == '"')
					{
						if (I < N && S[I] == '"') { Cell += '"'; ++I; continue; }
						break;
					}
					if (C == '\n') ++Line;
					Cell += C;
				}
				// Text after the closing quote belongs to the cell, as written.
				while (I < N && S[I] != ',' && S[I] != '\n' && S[I] != '\r') Cell += S[I++];
			}
			else
				while (I < N && S[I] != ',' && S[I] != '\n' && S[I] != '\r') Cell += S[I++];
			Row.Cells.Add(FString(Cell));
			// A comma promises another cell even at the end of the text: "a," gives two cells, the
			// second empty.
			if (I < N && S[I] == ',') { ++I; continue; }
			if (I < N && S[I] == '\r') ++I;
			if (I < N && S[I] == '\n') { ++I; ++Line; }
			bRowDone = true;
		}
		OutRows.Add(std::move(Row));
	}
	return true;
}
