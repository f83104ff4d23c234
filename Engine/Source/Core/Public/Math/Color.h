#pragma once
// A colour with 8 bits per channel, laid out B, G, R, A in memory (a
// little-endian ARGB word), usually sRGB-encoded.
#include "Math/MathFwd.h"
#include "Math/LinearColor.h"

class FString;

struct FColor
{
	uint8 B = 0, G = 0, R = 0, A = 0;

	static const FColor White;
	static const FColor Black;
	static const FColor Transparent;
	static const FColor Red;
	static const FColor Green;
	static const FColor Blue;
	static const FColor Yellow;
	static const FColor Cyan;
	static const FColor Magenta;
	static const FColor Orange;
	static const FColor Purple;

	constexpr FColor() = default;
	constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
	explicit constexpr FColor(uint32 InARGB)
		: B(uint8(InARGB)), G(uint8(InARGB >> 8)), R(uint8(InARGB >> 16)), A(uint8(InARGB >> 24)) {}
	explicit constexpr FColor(EForceInit) {}

	constexpr uint32 ToPackedARGB() const { return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B); }
	constexpr uint32 ToPackedRGBA() const { return (uint32(R) << 24) | (uint32(G) << 16) | (uint32(B) << 8) | uint32(A); }
	constexpr uint32 DWColor() const { return ToPackedARGB(); }
	constexpr bool operator==(const FColor& C) const { return ToPackedARGB() == C.ToPackedARGB(); }
	constexpr bool operator!=(const FColor& C) const { return !(*this == C); }
	constexpr FColor WithAlpha(uint8 InA) const { return {R, G, B, InA}; }

	// Channels divided by 255 without decoding.
	FLinearColor ReinterpretAsLinear() const;
	// "RRGGBB" or "RRGGBBAA", with or without a leading '#'; black for anything else.
	static FColor FromHex(const FString& Hex);
	FString ToHex() const;
	FString ToString() const;
};

uint32 GetTypeHash(const FColor& C);
