/*
 * Defines the named colours and converts colours to and from text, linear floats and a hash.
 */
#include "Math/Color.h"
#include "Containers/String.h"
#include <cctype>
#include <cstdlib>

const FColor FColor::White(255, 255, 255);
const FColor FColor::Black(0, 0, 0);
const FColor FColor::Transparent(0, 0, 0, 0);
const FColor FColor::Red(255, 0, 0);
const FColor FColor::Green(0, 255, 0);
const FColor FColor::Blue(0, 0, 255);
const FColor FColor::Yellow(255, 255, 0);
const FColor FColor::Cyan(0, 255, 255);
const FColor FColor::Magenta(255, 0, 255);
const FColor FColor::Orange(243, 156, 18);
const FColor FColor::Purple(169, 7, 228);

FLinearColor FColor::ReinterpretAsLinear() const
{
	// Only scales 0 to 255 onto 0 to 1; no sRGB curve is applied.
	return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A / 255.f);
}

// Takes six or eight digits with an optional #: "#FF8000" gives 255, 128, 0 with alpha 255. Any
// other length or character gives black.
FColor FColor::FromHex(const FString& Hex)
{
	std::string S = Hex.ToStdString();
	if (!S.empty() && S[0] == '#') S.erase(0, 1);
	if (S.size() != 6 && S.size() != 8) return FColor(0, 0, 0);
	for (char C : S)
		if (!std::isxdigit((unsigned char)C)) return FColor(0, 0, 0);
	auto Byte = [&S](size_t At) { return (uint8)std::strtoul(S.substr(At, 2).c_str(), nullptr, 16); };
	return FColor(Byte(0), Byte(2), Byte(4), S.size() == 8 ? Byte(6) : 255);
}

FString FColor::ToHex() const
{
	// Alpha is written last, where FromHex expects it, so the text converts back to the same
	// colour.
	return FString::Printf("%02X%02X%02X%02X", R, G, B, A);
}

FString FColor::ToString() const
{
	return FString::Printf("(R=%i,G=%i,B=%i,A=%i)", R, G, B, A);
}

uint32 GetTypeHash(const FColor& C)
{
	return C.ToPackedARGB();
}
