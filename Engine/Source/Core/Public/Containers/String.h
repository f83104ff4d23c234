/*
 * Declares a string that owns its bytes in one std::string, with small operations inline and the
 * rest defined elsewhere. Lengths and indices count bytes, not characters. Operators compare with
 * exact case, while searching, replacing and splitting ignore case unless told otherwise. Both
 * hashes are computed from the same bytes that operator== compares, so equal strings hash alike.
 */
#pragma once
#include "HAL/Platform.h"
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// A declaration is enough here because arrays appear just as reference parameters; code that uses
// them must include the array header.
template <typename T> class TArray;

// A UTF-8 string with the engine's names over std::string.
class FString
{
public:
	FString() = default;
	// Null becomes an empty string. The operators taking const char* have no such test and need a
	// real pointer.
	FString(const char* S) : Data(S ? S : "") {}
	FString(const std::string& S) : Data(S) {}
	FString(std::string&& S) : Data(std::move(S)) {}
	FString(std::string_view S) : Data(S) {}
	// Takes exactly Count bytes, so S needs no terminator and may contain zero bytes.
	FString(int32 Count, const char* S) : Data(S, Count) {}

	// The pointer lasts until the string is changed or destroyed. This is the form to pass for %s
	// in Printf.
	const char* operator*() const { return Data.c_str(); }
	const std::string& ToStdString() const { return Data; }
	std::string& GetStd() { return Data; }
	// The view borrows this string's storage and must not outlive it, which matters for
	// temporaries.
	operator std::string_view() const { return Data; }

	// A letter stored as two UTF-8 bytes adds 2.
	int32 Len() const { return (int32)Data.size(); }
	bool IsEmpty() const { return Data.empty(); }
	void Empty() { Data.clear(); }
	void Reset() { Data.clear(); }
	char& operator[](int32 I) { return Data[(size_t)I]; }
	char operator[](int32 I) const { return Data[(size_t)I]; }

	FString& Append(const FString& S) { Data += S.Data; return *this; }
	FString& AppendChar(char C) { Data += C; return *this; }
	FString& operator+=(const FString& S) { Data += S.Data; return *this; }
	FString& operator+=(const char* S) { Data += S; return *this; }
	FString& operator+=(char C) { Data += C; return *this; }
	FString& operator/=(const FString& S);
	friend FString operator+(const FString& A, const FString& B) { return FString(A.Data + B.Data); }
	friend FString operator+(const FString& A, const char* B) { return FString(A.Data + B); }
	friend FString operator+(const char* A, const FString& B) { return FString(A + B.Data); }
	friend FString operator/(const FString& A, const FString& B) { FString R(A); R /= B; return R; }

	// Case-sensitive comparison; Equals takes a search case.
	friend bool operator==(const FString& A, const FString& B) { return A.Data == B.Data; }
	friend bool operator!=(const FString& A, const FString& B) { return A.Data != B.Data; }
	friend bool operator==(const FString& A, const char* B) { return A.Data == B; }
	friend bool operator<(const FString& A, const FString& B) { return A.Data < B.Data; }
	bool Equals(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;
	int32 Compare(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;

	// The default differs from operator==: "Abc" starts with "ab" here, though "Abc" == "abc" is
	// false.
	bool StartsWith(const FString& Prefix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
	bool EndsWith(const FString& Suffix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
	bool Contains(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
	int32 Find(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase,
	           ESearchDir::Type Dir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
	bool FindChar(char C, int32& OutIndex) const;
	bool FindLastChar(char C, int32& OutIndex) const;

	FString Left(int32 Count) const;
	FString Right(int32 Count) const;
	// The default Count means everything from Start to the end.
	FString Mid(int32 Start, int32 Count = INT32_MAX) const;
	FString LeftChop(int32 Count) const;
	FString RightChop(int32 Count) const;
	FString ToLower() const;
	FString ToUpper() const;
	FString TrimStart() const;
	FString TrimEnd() const;
	FString TrimStartAndEnd() const;
	FString TrimQuotes(bool* bQuotesRemoved = nullptr) const;
	FString Replace(const char* From, const char* To, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
	int32 ReplaceInline(const char* From, const char* To, ESearchCase::Type Case = ESearchCase::IgnoreCase);
	bool Split(const FString& Delim, FString* LeftS, FString* RightS, ESearchCase::Type Case = ESearchCase::IgnoreCase,
	           ESearchDir::Type Dir = ESearchDir::FromStart) const;
	// Culling is on by default, so adjacent delimiters leave no empty pieces unless it is turned
	// off.
	int32 ParseIntoArray(TArray<FString>& Out, const char* Delim, bool bCullEmpty = true) const;
	bool IsNumeric() const;

	// The attribute has the compiler check the arguments against the format. PrintfV uses 0 as its
	// last number because a va_list cannot be checked that way.
	static FString Printf(const char* Format, ...) __attribute__((format(printf, 1, 2)));
	static FString PrintfV(const char* Format, va_list Args) __attribute__((format(printf, 1, 0)));
	static FString FromInt(int64 V) { return FString(std::to_string(V)); }
	static FString SanitizeFloat(double V);
	static FString Join(const TArray<FString>& Parts, const char* Sep);

	// Keeps the low 32 bits of the standard hash. As a friend defined in the class, it is found
	// through an FString argument.
	friend uint32 GetTypeHash(const FString& S) { return (uint32)std::hash<std::string>()(S.Data); }

private:
	std::string Data;
};

namespace LexString
{
	bool TryParseInt(const FString& S, int64& Out);
	bool TryParseDouble(const FString& S, double& Out);
}

// Lets the standard unordered containers use FString as a key without naming a hasher.
template <> struct std::hash<FString>
{
	size_t operator()(const FString& S) const { return std::hash<std::string>()(S.ToStdString()); }
};
