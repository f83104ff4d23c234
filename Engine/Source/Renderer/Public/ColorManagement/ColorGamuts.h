#pragma once
#include "CoreMinimal.h"
#include "Math/Matrix.h"
#include "TonemapperOutputDevice.h"

// Colour-space matrices built from primaries and white points (CIE 1931 xy),
// for column vectors: Out = M * In.
namespace ColorGamuts
{
struct FMatrix3
{
	double M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	FMatrix3 operator*(const FMatrix3& B) const;
	void Apply(const double In[3], double Out[3]) const;
	FMatrix3 Inverse() const;
	// The 3x3 in the upper left of a shader matrix, the rest identity.
	FMatrix44f ToShader() const;
};

struct FPrimaries
{
	double Red[2], Green[2], Blue[2], White[2];
};

// ITU-R BT.709 / IEC 61966-2-1, D65.
extern const FPrimaries SRGB;
// SMPTE EG 432-1 (P3 primaries), D65 white.
extern const FPrimaries DisplayP3;
// ITU-R BT.2020, D65.
extern const FPrimaries Rec2020;
// SMPTE ST 2065-1 (ACES AP0) and ACEScg (AP1, S-2014-004), both with the ACES white.
extern const FPrimaries AP0;
extern const FPrimaries AP1;

// RGB -> XYZ with Y of white = 1 (SMPTE RP 177).
FMatrix3 RGBToXYZ(const FPrimaries& P);
// Von Kries adaptation in the Bradford cone space between two whites.
FMatrix3 BradfordAdaptation(const double FromWhite[2], const double ToWhite[2]);
// From one RGB space to another, adapting the white where they differ.
FMatrix3 RGBToRGB(const FPrimaries& From, const FPrimaries& To);

const FPrimaries& GetPrimaries(EDisplayColorGamut Gamut);

// The ACES "blue light artifact fix" look (aces-dev, LMT.Academy.BlueLightArtifactFix.ctl),
// an AP0 matrix whose rows sum to one, brought into AP1.
FMatrix3 GetBlueCorrectionAP1();
// An AP1 colour whose sRGB coordinates are read as Display P3 coordinates:
// the same hue and lightness, pushed out to the wider primaries.
FMatrix3 GetExpandGamutAP1();
}
