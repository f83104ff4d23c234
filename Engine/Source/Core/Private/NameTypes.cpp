/*
 * Interns text so that a name is held as two indices: one for the exact spelling and one shared by
 * spellings that differ only in case. The constructors go through Find on a single shared table,
 * and ToString reads the spelling back by its display index. Entries are added but not removed, so
 * an index stays valid as long as the table does.
 */
#include "UObject/NameTypes.h"
#include <cctype>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
struct FNameTable
{
	std::shared_mutex Mutex;
	std::vector<std::string> Display;                     // by display index
	std::unordered_map<std::string, uint32> ByExact;      // exact text -> display index
	std::unordered_map<std::string, uint32> ByLower;      // lower-case text -> comparison index

	FNameTable()
	{
		// Index 0 is reserved for "None"; Find also gives it to empty text.
		Display.push_back("None");
		ByExact["None"] = 0;
		ByLower["none"] = 0;
	}

	static std::string Lower(std::string_view S)
	{
		std::string R(S);
		for (char& C : R) C = (char)std::tolower((unsigned char)C);
		return R;
	}

	void Find(std::string_view S, uint32& OutCmp, uint32& OutDisp)
	{
		if (S.empty()) { OutCmp = OutDisp = 0; return; }
		std::string Key(S);
		std::string L = Lower(S);
		{
			// Known spellings are found under the shared lock, so such lookups do not block one
			// another.
			std::shared_lock Lock(Mutex);
			auto E = ByExact.find(Key);
			if (E != ByExact.end())
			{
				OutDisp = E->second;
				OutCmp = ByLower.at(L);
				return;
			}
		}
		std::unique_lock Lock(Mutex);
		// Searched again because another thread may have added the spelling between the two locks.
		auto E = ByExact.find(Key);
		if (E != ByExact.end()) { OutDisp = E->second; OutCmp = ByLower.at(L); return; }
		uint32 Disp = (uint32)Display.size();
		Display.push_back(Key);
		ByExact.emplace(Key, Disp);
		// Keeps the index of the first spelling: if "Foo" is entered at 1 and "foo" at 2, both
		// compare as 1.
		auto C = ByLower.try_emplace(L, Disp).first;
		OutDisp = Disp;
		OutCmp = C->second;
	}

	std::string Get(uint32 Index)
	{
		std::shared_lock Lock(Mutex);
		// Returned by copy, made under the lock, because a later insertion may move the strings.
		return Display[Index];
	}
};

FNameTable& Table()
{
	static FNameTable T;
	return T;
}
}

FName::FName(const char* S) : FName(std::string_view(S ? S : "")) {}

FName::FName(std::string_view S)
{
	Table().Find(S, ComparisonIndex, DisplayIndex);
}

FString FName::ToString() const { return FString(Table().Get(DisplayIndex)); }

bool FName::operator==(const char* S) const
{
	// Null and empty text compare as "None", matching what the constructors make of them.
	return ToString().Equals(FString(S && *S ? S : "None"), ESearchCase::IgnoreCase);
}

bool FName::LexicalLess(FName Other) const
{
	return ToString().Compare(Other.ToString(), ESearchCase::IgnoreCase) < 0;
}
