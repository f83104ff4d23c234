/*
 * Builds the 3x3 matrices that carry linear RGB colours between gamuts given as xy chromaticities.
 * RGBToXYZ turns one set of primaries into a matrix, and RGBToRGB chains two of them through XYZ,
 * with a Bradford adaptation in the middle when the whites differ. The two AP1 functions at the
 * end are compositions of RGBToRGB. Vectors are columns, so a product acts from right to left, and
 * the work stays in double until ToShader narrows it to float.
 */
#include "ColorManagement/ColorGamuts.h"
#include <cstring>

namespace ColorGamuts
{
const FPrimaries SRGB = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}};
const FPrimaries DisplayP3 = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}};
const FPrimaries Rec2020 = {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {0.3127, 0.3290}};
const FPrimaries AP0 = {{0.7347, 0.2653}, {0.0, 1.0}, {0.0001, -0.0770}, {0.32168, 0.33767}};
const FPrimaries AP1 = {{0.713, 0.293}, {0.165, 0.830}, {0.128, 0.044}, {0.32168, 0.33767}};

FMatrix3 FMatrix3::operator*(const FMatrix3& B) const
{
	FMatrix3 R;
	for (int I = 0; I < 3; ++I)
		for (int J = 0; J < 3; ++J)
			R.M[I][J] = M[I][0] * B.M[0][J] + M[I][1] * B.M[1][J] + M[I][2] * B.M[2][J];
	return R;
}

// In and Out must not overlap: Out[0] is written before In[0] is read for the second row.
void FMatrix3::Apply(const double In[3], double Out[3]) const
{
	for (int I = 0; I < 3; ++I) Out[I] = M[I][0] * In[0] + M[I][1] * In[1] + M[I][2] * In[2];
}

// Adjugate over determinant, so the matrix must be non-singular. The cyclic indices carry the
// cofactor signs: for I = 0, J = 1 the term is A[2][1] * A[0][2] - A[2][2] * A[0][1], already
// negated.
FMatrix3 FMatrix3::Inverse() const
{
	const double (&A)[3][3] = M;
	const double Det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
		A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
	FMatrix3 R;
	for (int I = 0; I < 3; ++I)
		for (int J = 0; J < 3; ++J)
		{
			// Cofactor of (J, I) over the determinant.
			const int R0 = (J + 1) % 3, R1 = (J + 2) % 3, C0 = (I + 1) % 3, C1 = (I + 2) % 3;
			R.M[I][J] = (A[R0][C0] * A[R1][C1] - A[R0][C1] * A[R1][C0]) / Det;
		}
	return R;
}

FMatrix44f FMatrix3::ToShader() const
{
	FMatrix44f Out;
	for (int I = 0; I < 4; ++I)
		for (int J = 0; J < 4; ++J) Out.M[I][J] = I < 3 && J < 3 ? (float)M[I][J] : (I == J ? 1.0f : 0.0f);
	return Out;
}

namespace
{
// Gives the XYZ with Y = 1, so y must not be zero. D65 (0.3127, 0.3290) becomes about (0.950, 1,
// 1.089). A negative y, as in AP0's blue, works too: RGBToXYZ then solves a negative scale for
// that column.
void XYToXYZ(const double XY[2], double Out[3])
{
	Out[0] = XY[0] / XY[1];
	Out[1] = 1.0;
	Out[2] = (1.0 - XY[0] - XY[1]) / XY[1];
}
}

FMatrix3 RGBToXYZ(const FPrimaries& P)
{
	// Columns are the primaries' XYZ, scaled so that RGB (1, 1, 1) gives the white.
	FMatrix3 Columns;
	const double* XY[3] = {P.Red, P.Green, P.Blue};
	for (int C = 0; C < 3; ++C)
	{
		double V[3];
		XYToXYZ(XY[C], V);
		for (int R = 0; R < 3; ++R) Columns.M[R][C] = V[R];
	}
	double White[3], Scale[3];
	XYToXYZ(P.White, White);
	Columns.Inverse().Apply(White, Scale);
	for (int R = 0; R < 3; ++R)
		for (int C = 0; C < 3; ++C) Columns.M[R][C] *= Scale[C];
	return Columns;
}

FMatrix3 BradfordAdaptation(const double FromWhite[2], const double ToWhite[2])
{
	// Lam (1985), the Bradford cone response matrix.
	FMatrix3 Bradford;
	const double B[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
	std::memcpy(Bradford.M, B, sizeof(B));
	double From[3], To[3], ConeFrom[3], ConeTo[3];
	XYToXYZ(FromWhite, From);
	XYToXYZ(ToWhite, To);
	Bradford.Apply(From, ConeFrom);
	Bradford.Apply(To, ConeTo);
	FMatrix3 Scale;
	// Writing just the diagonal relies on a default FMatrix3 being zero elsewhere; RGBToRGB
	// likewise uses the default as the identity.
	for (int I = 0; I < 3; ++I) Scale.M[I][I] = ConeTo[I] / ConeFrom[I];
	return Bradford.Inverse() * Scale * Bradford;
}

FMatrix3 RGBToRGB(const FPrimaries& From, const FPrimaries& To)
{
	// An exact comparison is enough for the tables above, which repeat the same digits: SRGB to
	// Rec2020 skips the adaptation, SRGB to AP1 needs it.
	const bool bSameWhite = From.White[0] == To.White[0] && From.White[1] == To.White[1];
	const FMatrix3 Adapt = bSameWhite ? FMatrix3() : BradfordAdaptation(From.White, To.White);
	return RGBToXYZ(To).Inverse() * Adapt * RGBToXYZ(From);
}

const FPrimaries& GetPrimaries(EDisplayColorGamut Gamut)
{
	switch (Gamut)
	{
	case EDisplayColorGamut::DCIP3_D65: return DisplayP3;
	case EDisplayColorGamut::Rec2020_D65: return Rec2020;
	case EDisplayColorGamut::ACES_D60: return AP0;
	case EDisplayColorGamut::ACEScg_D60: return AP1;
	default: return SRGB;
	}
}

FMatrix3 GetBlueCorrectionAP1()
{
	// The look's matrix written for column vectors (the CTL file multiplies row vectors).
	FMatrix3 BlueFix;
	const double M[3][3] = {
		{0.9404372683, -0.0183068787, 0.0778696104},
		{0.0083786969, 0.8286599939, 0.1629613092},
		{0.0005471261, -0.0008833746, 1.0003362486}};
	std::memcpy(BlueFix.M, M, sizeof(M));
	// Read from the right: AP1 to AP0, the fix, then back to AP1. The rows of BlueFix each sum to
	// 1, so greys pass unchanged.
	return RGBToRGB(AP0, AP1) * BlueFix * RGBToRGB(AP1, AP0);
}

FMatrix3 GetExpandGamutAP1()
{
	// Takes AP1 to sRGB coordinates, then reads those numbers as Display P3. An sRGB red of (1, 0,
	// 0) therefore lands on the P3 red, while white stays white.
	return RGBToRGB(DisplayP3, AP1) * RGBToRGB(AP1, SRGB);
}
}
