/*
 * Tests the ease curves, the bounce function and the blends built on them, largely by exact bits
 * instead of tolerances. CurveReferences pairs each listed curve with two formulas: one in the mix
 * of float and double that EaseAlpha must follow, and one that rounds differently. The sweep
 * demands a bit-exact match with the first and at least one input where the second differs, since
 * otherwise it could not tell them apart. The remaining tests fix end values, piece boundaries,
 * behaviour outside 0 to 1, and the eased alpha as a blend weight for floats, vectors, quaternions
 * and rotators.
 */
#include <gtest/gtest.h>
#include "EaseCurves.h"
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using E = EDemoEaseType;

// Comparing bit patterns also tells 0.0f from -0.0f, which == calls equal.
uint32 Bits(float F) { return std::bit_cast<uint32>(F); }

// Keeps test inputs out of reach of compile-time folding, so the references
// below call the same run-time library functions as the code under test.
float Opaque(float X)
{
	volatile float V = X;
	return V;
}

// Picks one of four parabolas and shifts it by its centre and offset. For 0.5 that is piece 1: T
// is about -0.04545, 7.5625 * T * T is about 0.015625, and with 0.75 the result is about 0.765625.
float RefBounce(float X)
{
	const float Thresholds[3] = {0.36363637f, 0.72727275f, 0.90909094f};
	const float Centres[4] = {0.0f, 0.54545456f, 0.8181818f, 0.95454544f};
	const float Offsets[4] = {0.0f, 0.75f, 0.9375f, 0.984375f};
	// The negated comparison moves an X that equals a threshold, or is NaN, on to the next piece,
	// so 0.36363637f itself belongs to piece 1.
	int Piece = 0;
	while (Piece < 3 && !(X < Thresholds[Piece])) ++Piece;
	const float T = X - Centres[Piece];
	return Piece == 0 ? 7.5625f * X * X : 7.5625f * T * T + Offsets[Piece];
}

double RefBounceDouble(double X)
{
	// The thresholds and centres stay float literals, so this differs from RefBounce only in the
	// precision of the arithmetic.
	if (X < 0.36363637f) return 7.5625 * X * X;
	const double C = X < 0.72727275f ? 0.54545456f : X < 0.90909094f ? 0.8181818f : 0.95454544f;
	const double O = X < 0.72727275f ? 0.75 : X < 0.90909094f ? 0.9375 : 0.984375;
	return 7.5625 * (X - C) * (X - C) + O;
}

// For each curve: a reference that follows the precision rules, and the same
// curve evaluated differently (all in double, or all in float for the double
// rows, or with the other power function), which the rules must tell apart.
struct FCurveRefs
{
	E Type;
	std::function<float(float)> Rule;
	std::function<float(float)> Other;
};

std::vector<FCurveRefs> CurveReferences()
{
	// Grouping and casts are part of each rule, because float products round at each step: for
	// InQuartic, (X * X) * (X * X) and (X * X * X) * X can land on neighbouring floats. Rewriting
	// an expression into an algebraically equal one changes what the test demands.
	return {
		{E::InCubic, [](float X) { return X * X * X; }, [](float X) { const double D = X; return (float)(D * D * D); }},
		{E::InQuartic, [](float X) { const float S = X * X; return S * S; }, [](float X) { const float S = X * X * X; return S * X; }},
		{E::InExpo, [](float X) { return std::pow(2.0f, (X - 1.0f) * 10.0f); },
		 [](float X) { return (float)std::exp2(10.0 * ((double)X - 1.0)); }},
		{E::InCircle, [](float X) { return 1.0f - std::sqrt(1.0f - X * X); },
		 [](float X) { const double D = X; return (float)(1.0 - std::sqrt(1.0 - D * D)); }},
		{E::InBounce, [](float X) { return 1.0f - RefBounce(1.0f - X); }, [](float X) { return (float)(1.0 - RefBounceDouble(1.0 - X)); }},
		{E::InElastic,
		 [](float X) {
			 const float P = std::pow(2.0f, (X - 1.0f) * 10.0f);
			 const float Bracket = (X - 1.0f) * 125.66371f - 9.424778f;
			 // Power and bracket are already rounded to float; only the sine and the last product
			 // run in double, followed by one rounding. At x = 1 the bracket is -9.424778, the
			 // sine of a sixth of it is about -1 and the power is 1, which gives 1.
			 return (float)(std::sin(double(Bracket) * (1.0 / 6.0)) * -double(P));
		 },
		 [](float X) {
			 const float P = std::pow(2.0f, (X - 1.0f) * 10.0f);
			 const float Bracket = (X - 1.0f) * 125.66371f - 9.424778f;
			 return -P * std::sin(Bracket * (1.0f / 6.0f));
		 }},
		{E::InBack, [](float X) { return (float)(double(X * X) * (double(X) * 2.70158 - 1.70158)); },
		 [](float X) { return (X * 2.70158f - 1.70158f) * (X * X); }},
		{E::OutCubic, [](float X) { const float T = X - 1.0f; return T * T * T + 1.0f; },
		 [](float X) { const double T = double(X) - 1.0; return (float)(T * T * T + 1.0); }},
		{E::OutQuartic, [](float X) { const float T = X - 1.0f; return 1.0f - T * T * T * T; },
		 [](float X) { const double T = double(X) - 1.0; return (float)(1.0 - T * T * T * T); }},
		{E::OutExpo, [](float X) { return 1.0f - std::pow(2.0f, X * -10.0f); }, [](float X) { return (float)(1.0 - std::exp2(-10.0 * X)); }},
		{E::OutCircle, [](float X) { const float T = X - 1.0f; return std::sqrt(1.0f - T * T); },
		 [](float X) { const double T = double(X) - 1.0; return (float)std::sqrt(1.0 - T * T); }},
		{E::OutBounce, [](float X) { return RefBounce(X); }, [](float X) { return (float)RefBounceDouble(X); }},
		{E::OutElastic,
		 [](float X) {
			 const float Exponent = X * -10.0f;
			 const float Bracket = X * -125.66371f - 9.424778f;
			 // Unlike in InElastic, the power is taken in double here. At x = 0 it is 1 and the
			 // sine is -1, so the sum is 0.
			 return (float)(std::exp2(double(Exponent)) * std::sin(double(Bracket) * (1.0 / 6.0)) + 1.0);
		 },
		 [](float X) {
			 // The power in single precision, as the other curves take it.
			 const float Exponent = X * -10.0f;
			 const float Bracket = X * -125.66371f - 9.424778f;
			 return (float)(double(std::pow(2.0f, Exponent)) * std::sin(double(Bracket) * (1.0 / 6.0)) + 1.0);
		 }},
		{E::OutBack, [](float X) { const double T = double(X) - 1.0; return (float)(1.0 + (T * T) * (T * 2.70158 + 1.70158)); },
		 [](float X) { const float T = X - 1.0f; return (T * 2.70158f + 1.70158f) * (T * T) + 1.0f; }},
		{E::InOutCubic, [](float X) { const float T = X - 1.0f; return X < 0.5f ? (X + X) * X * (X + X) : 4.0f * T * T * T + 1.0f; },
		 [](float X) { const double D = X, T = D - 1.0; return (float)(D < 0.5 ? 4.0 * D * D * D : 4.0 * T * T * T + 1.0); }},
		{E::InOutQuartic, [](float X) { const float T = X - 1.0f; return X < 0.5f ? 8.0f * X * X * X * X : 1.0f - 8.0f * T * T * T * T; },
		 [](float X) { const double D = X, T = D - 1.0; return (float)(D < 0.5 ? 8.0 * D * D * D * D : 1.0 - 8.0 * T * T * T * T); }},
		{E::InOutExpo, [](float X) { return X < 0.5f ? std::pow(2.0f, X * 20.0f - 11.0f) : 1.0f - std::pow(2.0f, X * -20.0f + 9.0f); },
		 [](float X) { const double D = X; return (float)(D < 0.5 ? std::exp2(20.0 * D - 11.0) : 1.0 - std::exp2(-20.0 * D + 9.0)); }},
		{E::InOutCircle,
		 [](float X) {
			 const float T = X - 1.0f, X2 = X + X;
			 return X < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - X2 * X2)) : 0.5f * (std::sqrt(1.0f - 4.0f * T * T) + 1.0f);
		 },
		 [](float X) {
			 const double D = X, T = D - 1.0;
			 return (float)(D < 0.5 ? 0.5 * (1.0 - std::sqrt(1.0 - 4.0 * D * D)) : 0.5 * (std::sqrt(1.0 - 4.0 * T * T) + 1.0));
		 }},
		{E::InOutBounce, [](float X) { return X < 0.5f ? 0.5f - 0.5f * RefBounce(1.0f - (X + X)) : 0.5f * (RefBounce(X + X - 1.0f) + 1.0f); },
		 [](float X) {
			 const double D = X;
			 return (float)(D < 0.5 ? 0.5 - 0.5 * RefBounceDouble(1.0 - 2.0 * D) : 0.5 * (RefBounceDouble(2.0 * D - 1.0) + 1.0));
		 }},
		{E::InOutElastic,
		 [](float X) {
			 // One sine serves both halves. At x = 0.5 its argument is about -1.5708, so S is
			 // about -1 and the second half gives 1 * 0.5 * -1 + 1 = 0.5.
			 const float S = std::sin(X * 27.92527f - 15.53343f);
			 return X < 0.5f ? std::pow(2.0f, X * 20.0f - 10.0f) * -0.5f * S : std::pow(2.0f, X * -20.0f + 10.0f) * 0.5f * S + 1.0f;
		 },
		 [](float X) {
			 const double D = X, S = std::sin(D * double(27.92527f) - double(15.53343f));
			 return (float)(D < 0.5 ? std::exp2(20.0 * D - 10.0) * -0.5 * S : std::exp2(-20.0 * D + 10.0) * 0.5 * S + 1.0);
		 }},
		{E::InOutBack,
		 [](float X) {
			 const double D = X, T = D - 1.0;
			 // At x = 0.75, T is -0.25: 2 * T * T is 0.125, the bracket is about 0.7975, and the
			 // result is about 1.0997, beyond the end value.
			 return (float)(X < 0.5f ? (2.0 * D * D) * (3.5949095 * (D + D) - 2.5949095)
			                         : 2.0 * T * T * (3.5949095 * (T + T) + 2.5949095) + 1.0);
		 },
		 [](float X) {
			 const float T = X - 1.0f;
			 return X < 0.5f ? (2.0f * X * X) * (3.5949095f * (X + X) - 2.5949095f)
			                 : 2.0f * T * T * (3.5949095f * (T + T) + 2.5949095f) + 1.0f;
		 }},
	};
}
}

TEST(EaseAlpha, EveryCurveFollowsItsPrecisionRuleToTheLastBit)
{
	std::vector<float> Xs;
	for (int32 K = 0; K <= 1000; ++K) Xs.push_back(float(K) / 1000.0f);
	// Unclamped inputs run through the same formulas.
	for (float X : {-0.5f, -0.1f, 1.1f, 1.5f}) Xs.push_back(X);

	for (const FCurveRefs& C : CurveReferences())
	{
		const bool bGuarded = C.Type == E::InExpo || C.Type == E::OutExpo || C.Type == E::InOutExpo;
		int32 Discriminating = 0;
		for (float Raw : Xs)
		{
			const float X = Opaque(Raw);
			if (bGuarded && (X == 0.0f || X == 1.0f)) continue;
			const float Got = EaseAlpha(X, C.Type);
			const float Want = C.Rule(X);
			// Outside 0 to 1 the circle curves can take the root of a negative number, as InCircle
			// does at 1.1 with 1 - 1.21. The sign and payload of a NaN are not fixed, so only its
			// being NaN is compared.
			if (std::isnan(Want))
			{
				EXPECT_TRUE(std::isnan(Got)) << "type " << int(C.Type) << " x " << X;
				continue;
			}
			EXPECT_EQ(Bits(Got), Bits(Want)) << "type " << int(C.Type) << " x " << X << " got " << Got << " want " << Want;
			Discriminating += Bits(C.Other(X)) != Bits(Want);
		}
		// The sweep holds inputs where the other evaluation lands on another float.
		EXPECT_GT(Discriminating, 0) << "type " << int(C.Type);
	}
}

TEST(EaseAlpha, LinearNoneAndValuesPastNone)
{
	// None eases to 0, so a blend with it stays at its start, while the values 23 and 255 pass x
	// through as Linear does.
	for (float X : {-3.0f, 0.0f, 0.3f, 1.0f, 7.5f})
	{
		EXPECT_EQ(Bits(EaseAlpha(X, E::Linear)), Bits(X));
		EXPECT_EQ(Bits(EaseAlpha(X, static_cast<E>(23))), Bits(X));
		EXPECT_EQ(Bits(EaseAlpha(X, static_cast<E>(255))), Bits(X));
		EXPECT_EQ(Bits(EaseAlpha(X, E::None)), Bits(0.0f));
	}
}

TEST(EaseAlpha, OnlyTheExpoCurvesAreGuardedAtZeroAndOne)
{
	// Unguarded, each formula would miss these by 2^-10 or 2^-11.
	EXPECT_EQ(EaseAlpha(0.0f, E::InExpo), 0.0f);
	EXPECT_EQ(EaseAlpha(1.0f, E::OutExpo), 1.0f);
	EXPECT_EQ(EaseAlpha(0.0f, E::InOutExpo), 0.0f);
	EXPECT_EQ(EaseAlpha(1.0f, E::InOutExpo), 1.0f);
	// 1 - 2^-5 is exact in binary, so plain equality holds.
	EXPECT_EQ(EaseAlpha(0.5f, E::OutExpo), 0.96875f);
	EXPECT_EQ(EaseAlpha(0.5f, E::InOutExpo), 0.5f);

	// The Elastic curves are not guarded.
	EXPECT_NEAR(EaseAlpha(0.0f, E::InElastic), -0.00048828f, 1e-8);
	EXPECT_NE(EaseAlpha(0.0f, E::InElastic), 0.0f);
	EXPECT_FLOAT_EQ(EaseAlpha(1.0f, E::InElastic), 1.0f);
	EXPECT_EQ(EaseAlpha(0.0f, E::OutElastic), 0.0f);
	EXPECT_NEAR(EaseAlpha(0.5f, E::OutElastic), 1.015625f, 1e-6);
	EXPECT_NEAR(EaseAlpha(1.0f, E::OutElastic), 1.00048828f, 1e-7);
	EXPECT_NEAR(EaseAlpha(0.0f, E::InOutElastic), 0.0000848f, 1e-7);
	EXPECT_NEAR(EaseAlpha(1.0f, E::InOutElastic), 0.999915f, 1e-6);
}

TEST(EaseAlpha, BackCurvesOvershoot)
{
	// 0.25 * (0.5 * 2.70158 - 1.70158) is about -0.0877, and OutBack mirrors it to 1.0877.
	EXPECT_NEAR(EaseAlpha(0.5f, E::InBack), -0.0877f, 1e-4);
	EXPECT_NEAR(EaseAlpha(0.5f, E::OutBack), 1.0877f, 1e-4);
	EXPECT_NEAR(EaseAlpha(0.75f, E::InOutBack), 1.0997f, 1e-4);
}

TEST(EaseAlpha, EveryInOutCurveIsHalfAtHalf)
{
	// 0.5 is not below 0.5, so the second-half formula applies; InOutCubic gives 4 * -0.125 + 1.
	for (E Type : {E::InOutCubic, E::InOutQuartic, E::InOutExpo, E::InOutCircle, E::InOutBounce, E::InOutElastic, E::InOutBack})
		EXPECT_EQ(EaseAlpha(0.5f, Type), 0.5f) << int(Type);
}

TEST(BounceOut, PiecesSwitchAtTheirThresholds)
{
	EXPECT_EQ(BounceOut(0.0f), 0.0f);
	EXPECT_FLOAT_EQ(BounceOut(1.0f), 1.0f);
	// At a threshold the next piece applies; just below it the previous one.
	const float Thresholds[3] = {0.36363637f, 0.72727275f, 0.90909094f};
	const float Centres[4] = {0.0f, 0.54545456f, 0.8181818f, 0.95454544f};
	const float Offsets[4] = {0.0f, 0.75f, 0.9375f, 0.984375f};
	// Evaluates a chosen piece wherever X lies, so both neighbours of a threshold can be asked
	// for.
	auto Piece = [&](int32 I, float X) {
		const float T = X - Centres[I];
		return I == 0 ? 7.5625f * X * X : 7.5625f * T * T + Offsets[I];
	};
	for (int32 I = 0; I < 3; ++I)
	{
		const float At = Opaque(Thresholds[I]);
		const float Below = std::nextafter(At, 0.0f);
		EXPECT_EQ(Bits(BounceOut(At)), Bits(Piece(I + 1, At))) << I;
		EXPECT_EQ(Bits(BounceOut(Below)), Bits(Piece(I, Below))) << I;
		// Neighbouring pieces meet at 1: 7.5625 * (4/11)^2 is 1, and so is 7.5625 * (1/11)^2 +
		// 0.9375.
		EXPECT_NEAR(BounceOut(At), 1.0f, 1e-6) << I;
	}
	EXPECT_FLOAT_EQ(BounceOut(0.36363637f), 1.0f);
	// Negative x takes the first piece, x past 1 the last.
	EXPECT_EQ(Bits(BounceOut(Opaque(-0.2f))), Bits(Piece(0, Opaque(-0.2f))));
	EXPECT_EQ(Bits(BounceOut(Opaque(1.5f))), Bits(Piece(3, Opaque(1.5f))));
}

TEST(QuilEase, EaseFloatAndItsBlend)
{
	EXPECT_EQ(QuilEase::EaseFloat(3.0f, 8.0f, E::None, 0.7f), 3.0f);
	EXPECT_EQ(QuilEase::EaseFloat(3.0f, 8.0f, E::Linear, 0.5f), 5.5f);
	EXPECT_EQ(QuilEase::EaseFloat(3.0f, 8.0f, E::OutExpo, 0.5f), 0.96875f * 5.0f + 3.0f);

	const std::pair<E, E> Pairs[] = {{E::InCubic, E::OutBounce}, {E::OutElastic, E::InBack}, {E::Linear, E::None}};
	for (auto [T1, T2] : Pairs)
	{
		for (float Alpha : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
		{
			EXPECT_EQ(QuilEase::EaseFloat2(-2.0f, 6.0f, T1, T2, Alpha, 0.0f), QuilEase::EaseFloat(-2.0f, 6.0f, T1, Alpha));
			// (b - a) * 1 + a rounds, so blend 1 gives the second curve to within a few ulps.
			EXPECT_NEAR(QuilEase::EaseFloat2(-2.0f, 6.0f, T1, T2, Alpha, 1.0f), QuilEase::EaseFloat(-2.0f, 6.0f, T2, Alpha), 1e-5);
		}
	}
	// The blend is not clamped: 2 extrapolates past the second curve.
	const float A = EaseAlpha(0.5f, E::InCubic), B = EaseAlpha(0.5f, E::OutCubic);
	// A is 0.125 and B is 0.875, so the result is 0.75 * 2 + 0.125 = 1.625.
	EXPECT_EQ(QuilEase::EaseFloat2(0.0f, 1.0f, E::InCubic, E::OutCubic, 0.5f, 2.0f), (B - A) * 2.0f + A);
}

TEST(QuilEase, EaseVectorsBlendInDouble)
{
	const FVector In(1.0, -2.0, 1e6), Out(4.0, 2.0, -1e6);
	for (float Alpha : {0.0f, 0.3f, 1.0f, 2.0f})
		EXPECT_EQ(QuilEase::EaseVector(In, Out, E::None, Alpha), In);
	const FVector Mid = QuilEase::EaseVector(In, Out, E::Linear, 0.25f);
	EXPECT_EQ(Mid, FVector(1.75, -1.0, 5e5));
	// The eased alpha widens to double before the blend: 0.1f is not 0.1.
	const FVector2D V = QuilEase::EaseVector2D(FVector2D(0.0, 10.0), FVector2D(1.0, 20.0), E::Linear, 0.1f);
	EXPECT_EQ(V.X, double(0.1f));
	EXPECT_EQ(V.Y, 10.0 + 10.0 * double(0.1f));
}

TEST(QuilEase, EaseQuatZeroAndOppositeQuaternions)
{
	const FQuat Zero(0, 0, 0, 0);
	// A zero quaternion has no direction to normalise, so the result must fall back to the
	// identity instead of dividing by zero.
	for (float Alpha : {0.0f, 0.5f, 1.0f})
		EXPECT_EQ(QuilEase::EaseQuat(Zero, Zero, E::InOutCubic, Alpha), FQuat::Identity);

	// Out = -In is the same rotation: every alpha gives In normalised.
	const FQuat Unit = FQuat(FVector(0.0, 0.6, 0.8), 1.2);
	const FQuat Short = Unit * 0.5;
	for (const FQuat& In : {Unit, Short})
	{
		const FQuat Want = In.GetNormalized();
		for (float Alpha : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f})
		{
			// A plain blend of In and -In would cancel to zero at alpha 0.5; this holds only if
			// the opposite sign is dealt with.
			const FQuat Got = QuilEase::EaseQuat(In, -In, E::Linear, Alpha);
			EXPECT_NEAR(Got.X, Want.X, 1e-12);
			EXPECT_NEAR(Got.Y, Want.Y, 1e-12);
			EXPECT_NEAR(Got.Z, Want.Z, 1e-12);
			EXPECT_NEAR(Got.W, Want.W, 1e-12);
		}
	}
}

TEST(QuilEase, EaseQuatNormalisesFromTheWidenedFloatThreshold)
{
	// The threshold is 1e-8f widened (9.99999993922529e-9), a little below the double 1e-8.
	const double Threshold = double(1e-8f);
	ASSERT_LT(Threshold, 1e-8);
	// The squared length sits halfway between the two candidate thresholds. Normalising gives (1,
	// 0, 0, 0), a half turn about X, whereas a comparison with the double 1e-8 would give the
	// identity, so the result shows which constant is used.
	const double Between = std::sqrt(0.5 * (Threshold + 1e-8));
	ASSERT_GE(Between * Between, Threshold);
	ASSERT_LT(Between * Between, 1e-8);
	const FQuat Small(Between, 0, 0, 0);
	EXPECT_EQ(QuilEase::EaseQuat(Small, Small, E::Linear, 0.0f), FQuat(1, 0, 0, 0));

	// Shrinking the length by 1e-9 of itself lowers its square by about 2e-9 of itself, far more
	// than double rounding can hide.
	const double Below = std::sqrt(Threshold) * (1.0 - 1e-9);
	ASSERT_LT(Below * Below, Threshold);
	const FQuat Tiny(Below, 0, 0, 0);
	EXPECT_EQ(QuilEase::EaseQuat(Tiny, Tiny, E::Linear, 0.0f), FQuat::Identity);
}

TEST(QuilEase, EaseRotatorGoesThroughQuaternions)
{
	const FRotator Half = QuilEase::EaseRotator(FRotator(0, 0, 0), FRotator(0, 90, 0), E::Linear, 0.5f);
	EXPECT_NEAR(Half.Yaw, 45.0, 1e-9);
	EXPECT_NEAR(Half.Pitch, 0.0, 1e-9);
	EXPECT_NEAR(Half.Roll, 0.0, 1e-9);
	// Yaw 170 to -170 turns 20 degrees through 180, not 340 through 0.
	const FRotator Wrap = QuilEase::EaseRotator(FRotator(0, 170, 0), FRotator(0, -170, 0), E::Linear, 0.5f);
	// 180 and -180 are the same yaw, so the sign is left open.
	EXPECT_NEAR(FMath::Abs(Wrap.Yaw), 180.0, 1e-9);
	// None eases nowhere: the start rotation.
	const FRotator Start(10, 20, 30);
	// The trip to a quaternion and back rounds, so the start is compared with a tolerance.
	EXPECT_TRUE(QuilEase::EaseRotator(Start, FRotator(-40, 100, 5), E::None, 0.6f).Equals(Start, 1e-9));
}
