#pragma once
#include "Containers/String.h"

// An interned name: equality ignores case; each name keeps the spelling it was
// made from for display. The empty string and "None" are NAME_None.
class FName
{
public:
	FName() = default;
	FName(const char* S);
	FName(const FString& S) : FName(*S) {}
	FName(std::string_view S);

	bool IsNone() const { return ComparisonIndex == 0; }
	bool IsValid() const { return true; }
	FString ToString() const;
	void ToString(FString& Out) const { Out = ToString(); }
	uint32 GetComparisonIndex() const { return ComparisonIndex; }
	uint32 GetDisplayIndex() const { return DisplayIndex; }

	friend bool operator==(FName A, FName B) { return A.ComparisonIndex == B.ComparisonIndex; }
	friend bool operator!=(FName A, FName B) { return A.ComparisonIndex != B.ComparisonIndex; }
	// Compares against text without interning it.
	bool operator==(const char* S) const;
	// Order by case-insensitive text.
	bool LexicalLess(FName Other) const;
	friend uint32 GetTypeHash(FName N) { return N.ComparisonIndex; }

private:
	uint32 ComparisonIndex = 0;
	uint32 DisplayIndex = 0;
};

enum EName { NAME_None_Tag };
inline const FName NAME_None;

template <> struct std::hash<FName>
{
	size_t operator()(FName N) const { return N.GetComparisonIndex(); }
};
