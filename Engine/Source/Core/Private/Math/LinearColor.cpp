/*
 * Converts colours between linear floats, 8-bit sRGB and hue/saturation/value. Bytes are decoded
 * through the sRGB curve on the way in and, if asked, encoded again on the way out, while alpha
 * stays linear. HSV values travel in an ordinary FLinearColor, so the caller has to remember which
 * space a value is in. LerpUsingHSV chains both HSV conversions around a blend of hue, saturation
 * and value.
 */
#include "Math/LinearColor.h"
#include "Math/Color.h"
#include "Containers/String.h"

const FLinearColor FLinearColor::White(1.f, 1.f, 1.f);
const FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
const FLinearColor FLinearColor::Black(0.f, 0.f, 0.f);
const FLinearColor FLinearColor::Transparent(0.f, 0.f, 0.f, 0.f);
const FLinearColor FLinearColor::Red(1.f, 0.f, 0.f);
const FLinearColor FLinearColor::Green(0.f, 1.f, 0.f);
const FLinearColor FLinearColor::Blue(0.f, 0.f, 1.f);
const FLinearColor FLinearColor::Yellow(1.f, 1.f, 0.f);

// The sRGB curve is linear near black and a power curve above; an input of 0.5 gives about 0.214.
float FLinearColor::SRGBToLinear(float C)
{
	return C <= 0.04045f ? C / 12.92f : FMath::Pow((C + 0.055f) / 1.055f, 2.4f);
}

float FLinearColor::LinearToSRGB(float C)
{
	return C <= 0.0031308f ? C * 12.92f : 1.055f * FMath::Pow(C, 1.0f / 2.4f) - 0.055f;
}

FLinearColor::FLinearColor(const FColor& C)
	: R(SRGBToLinear(C.R / 255.0f)), G(SRGBToLinear(C.G / 255.0f)), B(SRGBToLinear(C.B / 255.0f)), A(C.A / 255.0f)
{
}

FLinearColor FLinearColor::FromSRGBColor(const FColor& C)
{
	return FLinearColor(C);
}

bool FLinearColor::Equals(const FLinearColor& C, float Tolerance) const
{
	return FMath::Abs(R - C.R) <= Tolerance && FMath::Abs(G - C.G) <= Tolerance && FMath::Abs(B - C.B) <= Tolerance
		&& FMath::Abs(A - C.A) <= Tolerance;
}

FLinearColor FLinearColor::GetClamped(float InMin, float InMax) const
{
	return {FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax), FMath::Clamp(B, InMin, InMax),
	        FMath::Clamp(A, InMin, InMax)};
}

// Clamping comes before the curve and the uint8 cast, which needs V * 255 to fit a byte. With
// bSRGB, a linear 0.5 encodes to about 0.735 and is stored as 188.
FColor FLinearColor::ToFColor(bool bSRGB) const
{
	const FLinearColor C = GetClamped();
	auto Encode = [bSRGB](float V) { return bSRGB ? LinearToSRGB(V) : V; };
	auto Quantize = [](float V) { return (uint8)FMath::RoundToInt(V * 255.0f); };
	return FColor(Quantize(Encode(C.R)), Quantize(Encode(C.G)), Quantize(Encode(C.B)), Quantize(C.A));
}

FColor FLinearColor::ToFColorSRGB() const
{
	return ToFColor(true);
}

// Returns hue in degrees in R, saturation in G and value in B. The largest channel picks the
// 120-degree part of the circle: (1, 0.5, 0) gives 0.5 * 60 = 30.
FLinearColor FLinearColor::LinearRGBToHSV() const
{
	const float RGBMin = FMath::Min3(R, G, B);
	const float RGBMax = FMath::Max3(R, G, B);
	const float Range = RGBMax - RGBMin;
	// Greys have no hue, so they keep 0 and skip the division by Range.
	float Hue = 0.f;
	if (Range > 0.f)
	{
		if (RGBMax == R) Hue = (G - B) / Range;
		else if (RGBMax == G) Hue = (B - R) / Range + 2.f;
		else Hue = (R - G) / Range + 4.f;
		Hue *= 60.f;
		// Red-dominant colours with more blue than green come out negative: (1, 0, 0.5) gives -30,
		// stored as 330.
		if (Hue < 0.f) Hue += 360.f;
	}
	const float Saturation = RGBMax == 0.f ? 0.f : Range / RGBMax;
	return {Hue, Saturation, RGBMax, A};
}

FLinearColor FLinearColor::HSVToLinearRGB() const
{
	// R holds the hue in degrees, G the saturation, B the value.
	const float Hue = R, Sat = G, Val = B;
	const float HDiv60 = Hue / 60.f;
	const float HDiv60Floor = FMath::FloorToFloat(HDiv60);
	const float HDiv60Frac = HDiv60 - HDiv60Floor;
	const float Values[6][3] = {
		{Val, Val * (1.f - Sat * (1.f - HDiv60Frac)), Val * (1.f - Sat)},
		{Val * (1.f - Sat * HDiv60Frac), Val, Val * (1.f - Sat)},
		{Val * (1.f - Sat), Val, Val * (1.f - Sat * (1.f - HDiv60Frac))},
		{Val * (1.f - Sat), Val * (1.f - Sat * HDiv60Frac), Val},
		{Val * (1.f - Sat * (1.f - HDiv60Frac)), Val * (1.f - Sat), Val},
		{Val, Val * (1.f - Sat), Val * (1.f - Sat * HDiv60Frac)},
	};
	// The double modulo keeps the index in 0..5 for hues outside one turn: -30 floors to sector -1
	// and becomes 5, and 360 becomes 0.
	const int32 Sector = ((FMath::FloorToInt(HDiv60Floor) % 6) + 6) % 6;
	return {Values[Sector][0], Values[Sector][1], Values[Sector][2], A};
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
{
	const FLinearColor FromHSV = From.LinearRGBToHSV();
	const FLinearColor ToHSV = To.LinearRGBToHSV();
	float FromHue = FromHSV.R, ToHue = ToHSV.R;
	// Turn the short way round the hue circle.
	if (FMath::Abs(FromHue - ToHue) > 180.f)
	{
		// Hues 350 and 10 become 350 and 370, so halfway is 360, which the Fmod below wraps to 0.
		if (ToHue > FromHue) FromHue += 360.f;
		else ToHue += 360.f;
	}
	float NewHue = FMath::Lerp(FromHue, ToHue, Progress);
	NewHue = FMath::Fmod(NewHue, 360.f);
	if (NewHue < 0.f) NewHue += 360.f;
	const FLinearColor Lerped(NewHue, FMath::Lerp(FromHSV.G, ToHSV.G, Progress), FMath::Lerp(FromHSV.B, ToHSV.B, Progress),
	                          FMath::Lerp(From.A, To.A, Progress));
	return Lerped.HSVToLinearRGB();
}

FString FLinearColor::ToString() const
{
	return FString::Printf("(R=%f,G=%f,B=%f,A=%f)", R, G, B, A);
}
