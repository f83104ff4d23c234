/*
 * Carries colours through arithmetic as plain floats with no clamping, so channels above 1 or
 * below 0 survive until GetClamped or an 8-bit conversion limits them. Encoded FColor values are
 * decoded on the way in, maths is done on the linear values, and ToFColor encodes on the way out
 * if asked. The arithmetic operators treat alpha like the other channels, so code that must keep
 * opacity has to put it back, for example with CopyWithNewOpacity.
 */
#pragma once
// A colour in linear space, four floats.
#include "Math/MathFwd.h"
#include "Math/MathUtility.h"

class FString;

struct FLinearColor
{
	// The defaults give transparent black: alpha starts at 0 here, while the constructor from
	// three floats makes an opaque colour.
	float R = 0, G = 0, B = 0, A = 0;

	static const FLinearColor White;
	static const FLinearColor Gray;
	static const FLinearColor Black;
	static const FLinearColor Transparent;
	static const FLinearColor Red;
	static const FLinearColor Green;
	static const FLinearColor Blue;
	static const FLinearColor Yellow;

	constexpr FLinearColor() = default;
	constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
	explicit constexpr FLinearColor(EForceInit) {}
	// From an sRGB-encoded colour: the colour channels are decoded, alpha is linear.
	FLinearColor(const FColor& C);
	template <typename T>
	explicit constexpr FLinearColor(const UE::Math::TVector4<T>& V) : R((float)V.X), G((float)V.Y), B((float)V.Z), A((float)V.W) {}
	// A three-component vector has nothing to supply alpha, so the colour is made opaque; the
	// TVector4 form takes alpha from W.
	template <typename T>
	explicit constexpr FLinearColor(const UE::Math::TVector<T>& V) : R((float)V.X), G((float)V.Y), B((float)V.Z), A(1.0f) {}

	// Alpha is summed too: adding two opaque colours gives an alpha of 2.
	constexpr FLinearColor operator+(const FLinearColor& C) const { return {R + C.R, G + C.G, B + C.B, A + C.A}; }
	constexpr FLinearColor operator-(const FLinearColor& C) const { return {R - C.R, G - C.G, B - C.B, A - C.A}; }
	constexpr FLinearColor operator*(const FLinearColor& C) const { return {R * C.R, G * C.G, B * C.B, A * C.A}; }
	constexpr FLinearColor operator*(float S) const { return {R * S, G * S, B * S, A * S}; }
	// There is no check on S; dividing by 0 gives infinities, or NaN for channels that are 0.
	constexpr FLinearColor operator/(float S) const { return {R / S, G / S, B / S, A / S}; }
	FLinearColor& operator+=(const FLinearColor& C) { R += C.R; G += C.G; B += C.B; A += C.A; return *this; }
	FLinearColor& operator*=(const FLinearColor& C) { R *= C.R; G *= C.G; B *= C.B; A *= C.A; return *this; }
	FLinearColor& operator*=(float S) { R *= S; G *= S; B *= S; A *= S; return *this; }
	// Exact comparison, so results that differ by rounding are unequal and a NaN channel makes a
	// colour unequal to itself. Equals takes a tolerance.
	constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }
	float& Component(int32 I) { return (&R)[I]; }
	float Component(int32 I) const { return (&R)[I]; }

	bool Equals(const FLinearColor& C, float Tolerance = UE_KINDA_SMALL_NUMBER) const;
	FLinearColor GetClamped(float InMin = 0.0f, float InMax = 1.0f) const;
	constexpr FLinearColor CopyWithNewOpacity(float NewOpacity) const { return {R, G, B, NewOpacity}; }
	// Alpha takes part: (0.2, 0.4, 0.1, 1) gives 1, not 0.4.
	float GetMax() const { return FMath::Max(FMath::Max(R, G), FMath::Max(B, A)); }
	// Rec. 709 luminance of the colour channels.
	float GetLuminance() const { return R * 0.2126f + G * 0.7152f + B * 0.0722f; }

	// To 8 bits per channel, clamped to [0, 1]; sRGB-encoded when bSRGB.
	FColor ToFColor(bool bSRGB) const;
	FColor ToFColorSRGB() const;
	// Decoded from sRGB, as the constructor from FColor does.
	static FLinearColor FromSRGBColor(const FColor& C);
	// The IEC 61966-2-1 transfer functions for one channel.
	static float SRGBToLinear(float C);
	static float LinearToSRGB(float C);
	static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress);
	FLinearColor LinearRGBToHSV() const;
	FLinearColor HSVToLinearRGB() const;

	FString ToString() const;
};

constexpr FLinearColor operator*(float S, const FLinearColor& C) { return C * S; }
