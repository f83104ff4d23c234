/*
 * Implements text operations over a single std::string of bytes. Case-aware searching runs through
 * FindImpl, whose npos result Find turns into INDEX_NONE, and Split and ReplaceInline build on the
 * same search. The slicing methods clamp their arguments first, so a count out of range gives a
 * shorter or empty string. Case folding works one byte at a time, so under the default C locale
 * just the ASCII letters fold. The numeric parsers trim the text, convert it with the C library
 * and accept it if the whole text was consumed.
 */
#include "Containers/String.h"
#include "Containers/Array.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
// std::tolower is undefined for negative values other than EOF, so bytes above 127 must pass
// through unsigned char first.
char Lower(char C) { return (char)std::tolower((unsigned char)C); }

bool EqualChars(char A, char B, ESearchCase::Type Case)
{
	return Case == ESearchCase::CaseSensitive ? A == B : Lower(A) == Lower(B);
}

// Start is the lowest index tried when searching forward and the highest when searching from the
// end. An empty Needle matches at the first index tried.
size_t FindImpl(const std::string& Hay, const std::string& Needle, ESearchCase::Type Case, bool bFromEnd, size_t Start)
{
	// This also keeps the unsigned subtraction in the backward branch from wrapping.
	if (Needle.size() > Hay.size()) return std::string::npos;
	if (!bFromEnd)
	{
		for (size_t I = Start; I + Needle.size() <= Hay.size(); ++I)
		{
			size_t J = 0;
			while (J < Needle.size() && EqualChars(Hay[I + J], Needle[J], Case)) ++J;
			if (J == Needle.size()) return I;
		}
	}
	else
	{
		// The last possible match starts at Hay.size() - Needle.size(): with 10 bytes and a needle
		// of 3, a Start of 10 becomes 7.
		size_t I = std::min(Start, Hay.size() - Needle.size());
		for (;;)
		{
			size_t J = 0;
			while (J < Needle.size() && EqualChars(Hay[I + J], Needle[J], Case)) ++J;
			if (J == Needle.size()) return I;
			if (I == 0) break;
			--I;
		}
	}
	return std::string::npos;
}
}

// Joins with one slash at the seam: "a" and "b", "a/" and "b", and "a/" and "/b" all give "a/b".
// An empty S changes nothing, and an empty left side takes S as it is, leading slash included.
FString& FString::operator/=(const FString& S)
{
	if (S.IsEmpty()) return *this;
	if (!Data.empty() && Data.back() != '/' && S.Data.front() != '/') Data += '/';
	if (!Data.empty() && Data.back() == '/' && S.Data.front() == '/') Data += S.Data.substr(1);
	else Data += S.Data;
	return *this;
}

bool FString::Equals(const FString& Other, ESearchCase::Type Case) const
{
	return Compare(Other, Case) == 0;
}

int32 FString::Compare(const FString& Other, ESearchCase::Type Case) const
{
	if (Case == ESearchCase::CaseSensitive) return Data.compare(Other.Data) < 0 ? -1 : (Data == Other.Data ? 0 : 1);
	// Compares the folded common prefix first; if that is equal, the shorter string sorts first,
	// so "AB" comes before "abc".
	size_t N = std::min(Data.size(), Other.Data.size());
	for (size_t I = 0; I < N; ++I)
	{
		char A = Lower(Data[I]), B = Lower(Other.Data[I]);
		if (A != B) return A < B ? -1 : 1;
	}
	return Data.size() == Other.Data.size() ? 0 : (Data.size() < Other.Data.size() ? -1 : 1);
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type Case) const
{
	if (Prefix.Data.size() > Data.size()) return false;
	for (size_t I = 0; I < Prefix.Data.size(); ++I)
		if (!EqualChars(Data[I], Prefix.Data[I], Case)) return false;
	return true;
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type Case) const
{
	if (Suffix.Data.size() > Data.size()) return false;
	// The size check above keeps this unsigned offset from wrapping.
	size_t Off = Data.size() - Suffix.Data.size();
	for (size_t I = 0; I < Suffix.Data.size(); ++I)
		if (!EqualChars(Data[Off + I], Suffix.Data[I], Case)) return false;
	return true;
}

bool FString::Contains(const FString& Sub, ESearchCase::Type Case) const
{
	return FindImpl(Data, Sub.Data, Case, false, 0) != std::string::npos;
}

// With FromEnd, StartPosition is the highest index at which a match may begin, not where it must
// end.
int32 FString::Find(const FString& Sub, ESearchCase::Type Case, ESearchDir::Type Dir, int32 StartPosition) const
{
	bool bFromEnd = Dir == ESearchDir::FromEnd;
	// Data.size() is past the last possible match, but FindImpl clamps it.
	size_t Start = StartPosition == INDEX_NONE ? (bFromEnd ? Data.size() : 0) : (size_t)StartPosition;
	size_t R = FindImpl(Data, Sub.Data, Case, bFromEnd, Start);
	return R == std::string::npos ? INDEX_NONE : (int32)R;
}

bool FString::FindChar(char C, int32& OutIndex) const
{
	size_t P = Data.find(C);
	OutIndex = P == std::string::npos ? INDEX_NONE : (int32)P;
	return P != std::string::npos;
}

bool FString::FindLastChar(char C, int32& OutIndex) const
{
	size_t P = Data.rfind(C);
	OutIndex = P == std::string::npos ? INDEX_NONE : (int32)P;
	return P != std::string::npos;
}

FString FString::Left(int32 Count) const { return Data.substr(0, (size_t)std::clamp(Count, 0, Len())); }
FString FString::Right(int32 Count) const
{
	// A negative Count gives an empty string and one above Len() gives the whole string.
	Count = std::clamp(Count, 0, Len());
	return Data.substr(Data.size() - (size_t)Count);
}
FString FString::Mid(int32 Start, int32 Count) const
{
	Start = std::clamp(Start, 0, Len());
	// The sum is done in 64 bits because the default Count is INT32_MAX and would overflow int32.
	// With Len() 10 and Start 4, End is capped at 10 and 6 bytes are returned.
	int64 End = std::min<int64>((int64)Start + std::max(Count, 0), Len());
	return Data.substr((size_t)Start, (size_t)(End - Start));
}
// Chopping more than Len() makes the argument negative, which Left clamps to zero.
FString FString::LeftChop(int32 Count) const { return Left(Len() - Count); }
FString FString::RightChop(int32 Count) const { return Mid(Count); }

FString FString::ToLower() const
{
	std::string R = Data;
	for (char& C : R) C = Lower(C);
	return R;
}

FString FString::ToUpper() const
{
	std::string R = Data;
	for (char& C : R) C = (char)std::toupper((unsigned char)C);
	return R;
}

FString FString::TrimStart() const
{
	size_t I = 0;
	while (I < Data.size() && std::isspace((unsigned char)Data[I])) ++I;
	return Data.substr(I);
}

FString FString::TrimEnd() const
{
	size_t N = Data.size();
	while (N > 0 && std::isspace((unsigned char)Data[N - 1])) --N;
	return Data.substr(0, N);
}

FString FString::TrimStartAndEnd() const { return TrimStart().TrimEnd(); }

FString FString::TrimQuotes(bool* bQuotesRemoved) const
{
	// The size test stops a lone quote from counting as both the opening and the closing one. A
	// single outer pair is removed, so nested quotes stay.
	bool bRemoved = Data.size() >= 2 && Data.front() == '"' && Data.back() == '"';
	if (bQuotesRemoved) *bQuotesRemoved = bRemoved;
	return bRemoved ? FString(Data.substr(1, Data.size() - 2)) : *this;
}

FString FString::Replace(const char* From, const char* To, ESearchCase::Type Case) const
{
	FString R(*this);
	R.ReplaceInline(From, To, Case);
	return R;
}

// Replaces matches from left to right without overlap and returns how many there were. Inserted
// text is not searched again: replacing "aa" with "b" in "aaa" gives "ba" and returns 1. From and
// To must not be null.
int32 FString::ReplaceInline(const char* From, const char* To, ESearchCase::Type Case)
{
	std::string F(From), T(To);
	// An empty From would match at the same position forever.
	if (F.empty()) return 0;
	int32 Count = 0;
	std::string Out;
	size_t Pos = 0;
	for (;;)
	{
		size_t Hit = FindImpl(Data, F, Case, false, Pos);
		if (Hit == std::string::npos) break;
		Out.append(Data, Pos, Hit - Pos);
		Out += T;
		Pos = Hit + F.size();
		++Count;
	}
	// Copies the tail after the last match, or the whole string if there was none.
	Out.append(Data, Pos, std::string::npos);
	Data = std::move(Out);
	return Count;
}

// Cuts around the first match, or the last with FromEnd, and drops the delimiter. Both outputs are
// optional and stay untouched when the delimiter is absent. LeftS must not point at this string,
// because the right part is cut after LeftS is written.
bool FString::Split(const FString& Delim, FString* LeftS, FString* RightS, ESearchCase::Type Case, ESearchDir::Type Dir) const
{
	int32 I = Find(Delim, Case, Dir);
	if (I == INDEX_NONE) return false;
	if (LeftS) *LeftS = Left(I);
	if (RightS) *RightS = Mid(I + Delim.Len());
	return true;
}

// The delimiter match is case-sensitive. "a,,b" split on "," gives two pieces when culling and
// three otherwise; an empty delimiter leaves the text as one piece.
int32 FString::ParseIntoArray(TArray<FString>& Out, const char* Delim, bool bCullEmpty) const
{
	Out.Reset();
	std::string D(Delim);
	size_t Pos = 0;
	for (;;)
	{
		size_t Hit = D.empty() ? std::string::npos : Data.find(D, Pos);
		std::string Piece = Data.substr(Pos, Hit == std::string::npos ? std::string::npos : Hit - Pos);
		if (!bCullEmpty || !Piece.empty()) Out.Add(FString(Piece));
		if (Hit == std::string::npos) break;
		Pos = Hit + D.size();
	}
	return Out.Num();
}

bool FString::IsNumeric() const
{
	// The parsed value is discarded; text such as " 2e3 " or "1.5f" counts as numeric.
	double D;
	return LexString::TryParseDouble(*this, D);
}

FString FString::Printf(const char* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	FString Out = PrintfV(Format, Args);
	va_end(Args);
	return Out;
}

FString FString::PrintfV(const char* Format, va_list Args)
{
	// Measuring consumes an argument list, so it runs on a copy and leaves Args for the writing
	// pass.
	va_list Copy;
	va_copy(Copy, Args);
	int N = std::vsnprintf(nullptr, 0, Format, Copy);
	va_end(Copy);
	// N leaves out the terminator, which the second call writes into the string's own terminator
	// slot. A formatting error gives a negative N and so an empty string.
	std::string Out(N > 0 ? (size_t)N : 0, '\0');
	if (N > 0) std::vsnprintf(Out.data(), (size_t)N + 1, Format, Args);
	return Out;
}

FString FString::SanitizeFloat(double V)
{
	char Buf[64];
	std::snprintf(Buf, sizeof(Buf), "%.9g", V);
	std::string S(Buf);
	// Keeps whole numbers recognisable as floats: 1 becomes "1.0". Text with an exponent, "nan"
	// and "inf" contain one of these characters and stay as they are.
	if (S.find_first_of(".eEn") == std::string::npos) S += ".0";
	return S;
}

FString FString::Join(const TArray<FString>& Parts, const char* Sep)
{
	std::string R;
	for (int32 I = 0; I < Parts.Num(); ++I)
	{
		if (I) R += Sep;
		R += *Parts[I];
	}
	return R;
}

// Out is written on success alone. Base 0 lets the prefix choose the radix, so "0x1F" gives 31 and
// "010" gives 8.
bool LexString::TryParseInt(const FString& S, int64& Out)
{
	std::string T = *S.TrimStartAndEnd();
	if (T.empty()) return false;
	// strtoll sets errno on overflow but does not clear it, so an old error would otherwise reject
	// good input.
	errno = 0;
	char* End = nullptr;
	long long V = std::strtoll(T.c_str(), &End, 0);
	// End stops at the first unused character, so "12ab" fails here.
	if (errno || *End) return false;
	Out = V;
	return true;
}

bool LexString::TryParseDouble(const FString& S, double& Out)
{
	std::string T = *S.TrimStartAndEnd();
	// One float suffix is dropped, so "1.5f" parses as 1.5, while a lone "f" becomes empty and
	// fails.
	if (!T.empty() && (T.back() == 'f' || T.back() == 'F')) T.pop_back();
	if (T.empty()) return false;
	errno = 0;
	char* End = nullptr;
	double V = std::strtod(T.c_str(), &End);
	if (errno == ERANGE || *End) return false;
	Out = V;
	return true;
}
