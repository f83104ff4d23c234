/*
 * Builds the parameters of an ACES tone curve for a display's luminance range, and evaluates the
 * same curve on the CPU. The curve runs through a minimum, a middle and a maximum point, joined by
 * two quadratic spline segments in log10 of input and output. GetACESTonemapParameters picks the
 * luminances for an output format and adds the console settings; ComputeACESTonemapParameters
 * places the points and coefficients. To put a requested luminance at middle grey, the latter
 * first builds the curve unshifted and searches it with EvaluateACESTonescale, so the evaluator
 * must match the coefficient layout.
 */
#include "ACESTonemapParameters.h"
#include "HAL/IConsoleManager.h"
#include <algorithm>
#include <cmath>

namespace
{
TAutoConsoleVariable<float> CVarACESSceneColorMultiplier(TEXT("r.HDR.Aces.SceneColorMultiplier"), 1.5f,
	TEXT("Scene colour multiplier applied before the ACES tone scale of HDR output devices."));
TAutoConsoleVariable<float> CVarACESGamutCompression(TEXT("r.HDR.Aces.GamutCompression"), 0.0f,
	TEXT("Amount of ACES gamut compression, 0 to 1."));

// Ends of the tone scale in stops around 18% grey, and the luminances they
// map to, for cinema SDR and for the reference rendering transform.
constexpr double MinStopSDR = -6.5, MaxStopSDR = 6.5, MinStopRRT = -15.0, MaxStopRRT = 18.0;
constexpr double MinLumSDR = 0.02, MaxLumSDR = 48.0, MinLumRRT = 0.0001, MaxLumRRT = 10000.0;

// Linear interpolation in a two-point table, held at the ends.
double Interpolate1D(const double Table[2][2], double X)
{
	if (X <= Table[0][0]) return Table[0][1];
	if (X >= Table[1][0]) return Table[1][1];
	const double T = (X - Table[0][0]) / (Table[1][0] - Table[0][0]);
	return Table[0][1] + T * (Table[1][1] - Table[0][1]);
}

// Gives the scene value that maps to the display's black. The stops are interpolated against log10
// of luminance: 0.02 gives -6.5 stops, or about 0.002, and darker displays reach further down, to
// -15 stops at 0.0001.
double LookupACESMin(double MinLum)
{
	const double Table[2][2] = {{std::log10(MinLumRRT), MinStopRRT}, {std::log10(MinLumSDR), MinStopSDR}};
	return 0.18 * std::pow(2.0, Interpolate1D(Table, std::log10(MinLum)));
}

// The same for the display's peak: 48 gives 6.5 stops, or about 16.3, and 1000 gives about 13
// stops.
double LookupACESMax(double MaxLum)
{
	const double Table[2][2] = {{std::log10(MaxLumSDR), MaxStopSDR}, {std::log10(MaxLumRRT), MaxStopRRT}};
	return 0.18 * std::pow(2.0, Interpolate1D(Table, std::log10(MaxLum)));
}

// A point of the curve in linear units, while Slope is measured in log10 of Y against log10 of X.
struct FPoint { double X, Y, Slope; };

// The five knots of the segment from A to B: two straddle each end along the
// end's slope, the middle one sets how sharply the curve bends.
void SegmentCoefficients(const FPoint& A, const FPoint& B, double BendFraction, double Out[5])
{
	// A segment has three equal intervals in log10 X. B.X must be greater than A.X, or the knots
	// collapse or run backwards.
	const double KnotInc = (std::log10(B.X) - std::log10(A.X)) / 3.0;
	auto Line = [](const FPoint& P, double LogX) { return P.Slope * LogX + (std::log10(P.Y) - P.Slope * std::log10(P.X)); };
	// The spline starts at the mean of its first two coefficients. Placing them half an interval
	// either side of A on its tangent makes the curve pass through A with A's slope; the last two
	// do the same for B.
	Out[0] = Line(A, std::log10(A.X) - 0.5 * KnotInc);
	Out[1] = Line(A, std::log10(A.X) + 0.5 * KnotInc);
	Out[3] = Line(B, std::log10(B.X) - 0.5 * KnotInc);
	Out[4] = Line(B, std::log10(B.X) + 0.5 * KnotInc);
	Out[2] = std::log10(A.Y) + BendFraction * (std::log10(B.Y) - std::log10(A.Y));
}
}

FACESTonemapShaderParameters ComputeACESTonemapParameters(float MinLuminance, float MaxLuminance, float MidLuminance)
{
	// Keeps the logarithms finite for a black level of zero and the maximum above the minimum.
	const double MinLum = std::max(1e-6, (double)MinLuminance);
	const double MaxLum = std::max(MinLum * 2.0, (double)MaxLuminance);
	FPoint Min{LookupACESMin(MinLum), MinLum, 0.0};
	FPoint Mid{0.18, 4.8, 1.55};
	FPoint Max{LookupACESMax(MaxLum), MaxLum, 0.0};

	// The bend follows the stops of each end from 0.18, so a wider range changes the shape
	// gradually: a maximum at 13 stops gets a fraction of about 0.896.
	const double BendsLow[2][2] = {{MinStopRRT, 0.18}, {MinStopSDR, 0.35}};
	const double BendsHigh[2][2] = {{MaxStopSDR, 0.89}, {MaxStopRRT, 0.90}};
	double Low[5], High[5];
	SegmentCoefficients(Min, Mid, Interpolate1D(BendsLow, std::log2(Min.X / 0.18)), Low);
	SegmentCoefficients(Mid, Max, Interpolate1D(BendsHigh, std::log2(Max.X / 0.18)), High);

	// Moving the middle to MidLuminance shifts the input axis by whole stops.
	double ExpShift = 0.0;
	// Zero or less means no shift. This also ends the recursion, as the inner call passes zero.
	if (MidLuminance > 0.0f)
	{
		FACESTonemapShaderParameters Unshifted = ComputeACESTonemapParameters(MinLuminance, MaxLuminance, 0.0f);
		// Invert the tone scale at MidLuminance by bisection in log2.
		double Lo = std::log2(Min.X), Hi = std::log2(Max.X);
		// Each step halves the interval, so 60 steps narrow it to the limit of double precision.
		// The search relies on the curve rising with its input.
		for (int32 I = 0; I < 60; ++I)
		{
			const double M = 0.5 * (Lo + Hi);
			if (EvaluateACESTonescale(Unshifted, (float)std::pow(2.0, M)) < MidLuminance) Lo = M;
			else Hi = M;
		}
		// The stops above 0.18 at which the unshifted curve reaches MidLuminance. Dividing the X
		// of the points by 2^ExpShift makes an input of 0.18 give that luminance.
		ExpShift = 0.5 * (Lo + Hi) - std::log2(0.18);
	}
	auto Shift = [ExpShift](double X) { return std::pow(2.0, std::log2(X) - ExpShift); };

	FACESTonemapShaderParameters P;
	P.ACESMinMaxData = FVector4f((float)Shift(Min.X), (float)Min.Y, (float)Shift(Max.X), (float)Max.Y);
	P.ACESMidData = FVector4f((float)Shift(Mid.X), (float)Mid.Y, (float)Mid.Slope, (float)ExpShift);
	// The coefficients need no shift: they depend on the points' Y, their slopes and their
	// distances in log10 X, and moving the three points together leaves these unchanged.
	P.ACESCoefsLow_0 = FVector4f((float)Low[0], (float)Low[1], (float)Low[2], (float)Low[3]);
	P.ACESCoefsHigh_0 = FVector4f((float)High[0], (float)High[1], (float)High[2], (float)High[3]);
	P.ACESCoefsLow_4 = (float)Low[4];
	P.ACESCoefsHigh_4 = (float)High[4];
	P.ACESSceneColorMultiplier = 1.0f;
	P.ACESGamutCompression = 0.0f;
	return P;
}

float EvaluateACESTonescale(const FACESTonemapShaderParameters& P, float X)
{
	const double MinX = P.ACESMinMaxData.X, MinY = P.ACESMinMaxData.Y, MaxX = P.ACESMinMaxData.Z, MaxY = P.ACESMinMaxData.W;
	const double MidX = P.ACESMidData.X;
	const double Low[6] = {P.ACESCoefsLow_0.X, P.ACESCoefsLow_0.Y, P.ACESCoefsLow_0.Z, P.ACESCoefsLow_0.W, P.ACESCoefsLow_4, P.ACESCoefsLow_4};
	const double High[6] = {P.ACESCoefsHigh_0.X, P.ACESCoefsHigh_0.Y, P.ACESCoefsHigh_0.Z, P.ACESCoefsHigh_0.W, P.ACESCoefsHigh_4, P.ACESCoefsHigh_4};
	// The floor keeps the logarithm finite for zero and negative inputs.
	const double LogX = std::log10(std::max((double)X, 6.10352e-5));
	// Quadratic B-spline basis over three knots.
	auto Spline = [](const double* C, double T)
	{
		// At T = 0 this gives the mean of C[0] and C[1], at T = 1 the mean of C[1] and C[2], so
		// neighbouring intervals meet without a step.
		const double A = 0.5 * C[0] - C[1] + 0.5 * C[2];
		const double B = -C[0] + C[1];
		const double D = 0.5 * C[0] + 0.5 * C[1];
		return A * T * T + B * T + D;
	};
	double LogY;
	if (LogX <= std::log10(MinX)) LogY = std::log10(MinY);
	else if (LogX < std::log10(MidX))
	{
		const double Knot = 3.0 * (LogX - std::log10(MinX)) / (std::log10(MidX) - std::log10(MinX));
		// Knot runs from 0 to 3. The clamp keeps the last interval in use should rounding bring
		// Knot to 3, and J + 2 within the five coefficients.
		const int32 J = std::min(2, (int32)Knot);
		LogY = Spline(Low + J, Knot - J);
	}
	else if (LogX < std::log10(MaxX))
	{
		const double Knot = 3.0 * (LogX - std::log10(MidX)) / (std::log10(MaxX) - std::log10(MidX));
		const int32 J = std::min(2, (int32)Knot);
		LogY = Spline(High + J, Knot - J);
	}
	else LogY = std::log10(MaxY);
	return (float)std::pow(10.0, LogY);
}

FACESTonemapShaderParameters GetACESTonemapParameters(EDisplayOutputFormat Device)
{
	FACESTonemapShaderParameters P;
	switch (Device)
	{
	case EDisplayOutputFormat::HDR_ACES_1000nit_ST2084:
	case EDisplayOutputFormat::HDR_ACES_2000nit_ST2084:
	case EDisplayOutputFormat::HDR_ACES_1000nit_ScRGB:
	case EDisplayOutputFormat::HDR_ACES_2000nit_ScRGB:
	case EDisplayOutputFormat::HDR_LinearWithToneCurve:
	{
		float Peak = GetOutputDeviceMaxLuminance(Device);
		// A positive console value replaces the format's own peak; a missing variable or a value
		// of zero or less keeps it.
		if (IConsoleVariable* MaxLum = IConsoleManager::Get().FindConsoleVariable(TEXT("r.HDR.Display.MaxLuminance")); MaxLum && MaxLum->GetFloat() > 0.0f)
			Peak = MaxLum->GetFloat();
		P = ComputeACESTonemapParameters(0.0001f, Peak, 15.0f);
		break;
	}
	default:
		P = ComputeACESTonemapParameters((float)MinLumSDR, (float)MaxLumSDR, 0.0f);
		break;
	}
	// Set after the switch because ComputeACESTonemapParameters fills both fields with neutral
	// values.
	P.ACESSceneColorMultiplier = CVarACESSceneColorMultiplier.GetValueOnRenderThread();
	P.ACESGamutCompression = CVarACESGamutCompression.GetValueOnRenderThread();
	return P;
}
