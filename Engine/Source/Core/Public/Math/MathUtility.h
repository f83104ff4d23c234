/*
 * Gathers stateless scalar maths as static functions, with most floating-point work offered as
 * float and double overloads chosen by the argument type. An integer passed to such a pair, as in
 * Sqrt(2), is ambiguous and needs a cast, and the templates that take several values of one type
 * need them to match exactly. The range functions build on each other: GetRangePct finds a
 * fraction, Clamp may limit it, and Lerp maps it to the output range.
 */
#pragma once
// Scalar helpers of the layer. Float arguments stay in single precision
// (sqrtf, sinf, powf ...) so that callers control the precision of their maths.
#include "HAL/Platform.h"
#include <cmath>
#include <type_traits>

// The plain constants are floats, as expressions of float code expect; the
// UE_DOUBLE_ ones are for double code.
#define UE_PI (3.1415926535897932f)
#define UE_TWO_PI (6.28318530717958647692f)
#define UE_HALF_PI (1.57079632679489661923f)
#define UE_INV_PI (0.31830988618f)
#define UE_DOUBLE_PI (3.141592653589793238462643383279502884197169399)
#define UE_DOUBLE_TWO_PI (6.283185307179586476925286766559)
#define UE_DOUBLE_HALF_PI (1.570796326794896619231321691639751442)
#define UE_SMALL_NUMBER (1.e-8f)
#define UE_KINDA_SMALL_NUMBER (1.e-4f)
#define UE_DOUBLE_SMALL_NUMBER (1.e-8)
#define UE_DOUBLE_KINDA_SMALL_NUMBER (1.e-4)
#define UE_BIG_NUMBER (3.4e+38f)
#define UE_DELTA (0.00001f)
#define UE_THRESH_QUAT_NORMALIZED (0.01f)
// As macros these short names ignore scope: any identifier spelled PI or HALF_PI in code that
// includes this header is replaced.
#define PI UE_PI
#define HALF_PI UE_HALF_PI
#define SMALL_NUMBER UE_SMALL_NUMBER
#define KINDA_SMALL_NUMBER UE_KINDA_SMALL_NUMBER

struct FMath
{
	// Ties return A. If either argument is NaN the comparison fails and B is returned, so the
	// argument order decides whether a NaN passes through.
	template <typename T> static constexpr T Max(T A, T B) { return A >= B ? A : B; }
	template <typename T> static constexpr T Min(T A, T B) { return A <= B ? A : B; }
	template <typename T> static constexpr T Max3(T A, T B, T C) { return Max(Max(A, B), C); }
	template <typename T> static constexpr T Min3(T A, T B, T C) { return Min(Min(A, B), C); }
	// A NaN fails both comparisons and comes out as Hi. Lo must not exceed Hi for the result to
	// lie between them.
	template <typename T> static constexpr T Clamp(T X, T Lo, T Hi) { return X < Lo ? Lo : (X < Hi ? X : Hi); }
	// The most negative value of a signed integer type has no positive counterpart and must not be
	// passed.
	template <typename T> static constexpr T Abs(T A) { return A < T(0) ? -A : A; }
	template <typename T> static constexpr T Sign(T A) { return A > T(0) ? T(1) : (A < T(0) ? T(-1) : T(0)); }
	template <typename T> static constexpr T Square(T A) { return A * A; }
	// A & (A - 1) clears the lowest set bit, so it is 0 when there was just one: 8 & 7 is 0, but
	// 12 & 11 is 8. The test for A > 0 rules out zero, which would otherwise pass. Integer types
	// only.
	template <typename T> static constexpr bool IsPowerOfTwo(T A) { return A > T(0) && (A & (A - 1)) == 0; }

	// Lerp keeps A exactly at Alpha 0 and B exactly at Alpha 1 up to rounding of (B - A).
	template <typename T, typename U> static constexpr T Lerp(const T& A, const T& B, const U& Alpha) { return (T)(A + Alpha * (B - A)); }

	static float Sqrt(float X) { return std::sqrt(X); }
	static double Sqrt(double X) { return std::sqrt(X); }
	// Zero is not checked for and gives infinity.
	static float InvSqrt(float X) { return 1.0f / std::sqrt(X); }
	static double InvSqrt(double X) { return 1.0 / std::sqrt(X); }
	static float Sin(float X) { return std::sin(X); }
	static double Sin(double X) { return std::sin(X); }
	static float Cos(float X) { return std::cos(X); }
	static double Cos(double X) { return std::cos(X); }
	static float Tan(float X) { return std::tan(X); }
	static double Tan(double X) { return std::tan(X); }
	// The input is limited to [-1, 1] because a value such as a dot product of unit vectors can
	// round to just over 1, for which asin returns NaN. A NaN input fails both tests and is
	// treated as 1.
	static float Asin(float X) { return std::asin(X < -1.f ? -1.f : (X < 1.f ? X : 1.f)); }
	static double Asin(double X) { return std::asin(X < -1.0 ? -1.0 : (X < 1.0 ? X : 1.0)); }
	// Limited as in Asin, so a cosine that rounded to 1.0000001 gives an angle of 0 instead of
	// NaN.
	static float Acos(float X) { return std::acos(X < -1.f ? -1.f : (X < 1.f ? X : 1.f)); }
	static double Acos(double X) { return std::acos(X < -1.0 ? -1.0 : (X < 1.0 ? X : 1.0)); }
	static float Atan(float X) { return std::atan(X); }
	static double Atan(double X) { return std::atan(X); }
	// Y comes first. The signs of both arguments pick the quadrant, so the result covers the full
	// turn from -pi to pi.
	static float Atan2(float Y, float X) { return std::atan2(Y, X); }
	static double Atan2(double Y, double X) { return std::atan2(Y, X); }
	static float Pow(float A, float B) { return std::pow(A, B); }
	static double Pow(double A, double B) { return std::pow(A, B); }
	static float Exp(float X) { return std::exp(X); }
	static double Exp(double X) { return std::exp(X); }
	static float Exp2(float X) { return std::exp2(X); }
	static double Exp2(double X) { return std::exp2(X); }
	static float Loge(float X) { return std::log(X); }
	static double Loge(double X) { return std::log(X); }
	static float Log2(float X) { return std::log2(X); }
	static double Log2(double X) { return std::log2(X); }
	// A zero divisor returns 0 where std::fmod would return NaN. The result takes the sign of X:
	// -7 by 3 gives -1.
	static float Fmod(float X, float Y) { return Y == 0.f ? 0.f : std::fmod(X, Y); }
	static double Fmod(double X, double Y) { return Y == 0.0 ? 0.0 : std::fmod(X, Y); }
	// Both pointers are written without a check, so neither may be null.
	static void SinCos(float* S, float* C, float V) { *S = std::sin(V); *C = std::cos(V); }
	static void SinCos(double* S, double* C, double V) { *S = std::sin(V); *C = std::cos(V); }

	// The cast drops the fraction towards zero: -1.7 gives -1. The value must fit the integer
	// type, since an out-of-range or NaN conversion is undefined; this holds for the floor, ceil
	// and round forms too.
	static int32 TruncToInt(float F) { return (int32)F; }
	// The double overload returns int64, so changing an argument from float to double also widens
	// the result. The forms ending in Int32 keep 32 bits for double input.
	static int64 TruncToInt(double F) { return (int64)F; }
	static int32 TruncToInt32(double F) { return (int32)F; }
	static float TruncToFloat(float F) { return std::trunc(F); }
	static double TruncToFloat(double F) { return std::trunc(F); }
	// Flooring before the cast makes negatives go down: -1.2 gives -2, where TruncToInt gives -1.
	static int32 FloorToInt(float F) { return (int32)std::floor(F); }
	static int64 FloorToInt(double F) { return (int64)std::floor(F); }
	static int32 FloorToInt32(double F) { return (int32)std::floor(F); }
	static float FloorToFloat(float F) { return std::floor(F); }
	static double FloorToFloat(double F) { return std::floor(F); }
	static double FloorToDouble(double F) { return std::floor(F); }
	static int32 CeilToInt(float F) { return (int32)std::ceil(F); }
	static int64 CeilToInt(double F) { return (int64)std::ceil(F); }
	static int32 CeilToInt32(double F) { return (int32)std::ceil(F); }
	static float CeilToFloat(float F) { return std::ceil(F); }
	static double CeilToFloat(double F) { return std::ceil(F); }
	// Halves round up (towards +infinity): -0.5 gives 0, 0.5 gives 1.
	static int32 RoundToInt(float F) { return FloorToInt(F + 0.5f); }
	static int64 RoundToInt(double F) { return FloorToInt(F + 0.5); }
	static int32 RoundToInt32(double F) { return (int32)std::floor(F + 0.5); }
	static float RoundToFloat(float F) { return std::floor(F + 0.5f); }
	static double RoundToFloat(double F) { return std::floor(F + 0.5); }
	// Measured from the floor, so negatives count upwards: -1.25 gives 0.75. A tiny negative input
	// can round to exactly 1.
	static float Frac(float F) { return F - std::floor(F); }
	static double Frac(double F) { return F - std::floor(F); }
	// Measured from the truncated value, so the sign is kept: -1.25 gives -0.25.
	static float Fractional(float F) { return F - std::trunc(F); }
	static double Fractional(double F) { return F - std::trunc(F); }

	static bool IsNaN(float F) { return std::isnan(F); }
	static bool IsNaN(double F) { return std::isnan(F); }
	static bool IsFinite(float F) { return std::isfinite(F); }
	static bool IsFinite(double F) { return std::isfinite(F); }
	// The tolerance is absolute, not relative. Neighbouring floats around 1 are about 6e-8 or more
	// apart, so at the default tolerance values of that size must be identical; pass a larger one
	// for computed results. A NaN compares as not equal.
	static bool IsNearlyEqual(float A, float B, float Tolerance = UE_SMALL_NUMBER) { return Abs(A - B) <= Tolerance; }
	static bool IsNearlyEqual(double A, double B, double Tolerance = UE_DOUBLE_SMALL_NUMBER) { return Abs(A - B) <= Tolerance; }
	static bool IsNearlyZero(float A, float Tolerance = UE_SMALL_NUMBER) { return Abs(A) <= Tolerance; }
	static bool IsNearlyZero(double A, double Tolerance = UE_DOUBLE_SMALL_NUMBER) { return Abs(A) <= Tolerance; }

	// Double in, double out; anything else goes through float.
	static constexpr float DegreesToRadians(float Deg) { return Deg * (UE_PI / 180.f); }
	static constexpr double DegreesToRadians(double Deg) { return Deg * (UE_DOUBLE_PI / 180.0); }
	static constexpr float RadiansToDegrees(float Rad) { return Rad * (180.f / UE_PI); }
	static constexpr double RadiansToDegrees(double Rad) { return Rad * (180.0 / UE_DOUBLE_PI); }
	// An integer would convert equally well to float or double and be ambiguous; this exact match
	// takes it and goes through float.
	template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
	static constexpr float DegreesToRadians(T Deg) { return DegreesToRadians(float(Deg)); }
	template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
	static constexpr float RadiansToDegrees(T Rad) { return RadiansToDegrees(float(Rad)); }

	// Angle in degrees folded into (-180, 180].
	template <typename T> static T UnwindDegrees(T A)
	{
		// fmod leaves a value strictly between -360 and 360 with the sign of A, so a single full
		// turn is enough to correct it: 190 becomes -170, and -540 becomes -180 and then 180.
		A = std::fmod(A, (T)360);
		if (A > (T)180) A -= (T)360;
		else if (A <= (T)-180) A += (T)360;
		return A;
	}
	template <typename T> static T UnwindRadians(T A)
	{
		// The same folding with a period of 2 pi, rounded to T: 4 becomes about -2.283.
		A = std::fmod(A, (T)UE_DOUBLE_TWO_PI);
		if (A > (T)UE_DOUBLE_PI) A -= (T)UE_DOUBLE_TWO_PI;
		else if (A <= (T)-UE_DOUBLE_PI) A += (T)UE_DOUBLE_TWO_PI;
		return A;
	}

	// Position of Value within the range as a fraction, not clamped: 25 in 10 to 20 gives 1.5. A
	// reversed range works as well, since both differences change sign: 15 in 20 to 10 gives 0.5.
	template <typename T> static constexpr T GetRangePct(T MinValue, T MaxValue, T Value)
	{
		const T Divisor = MaxValue - MinValue;
		// An empty range would divide by zero, so it acts as a step: 0 below the value, 1 at or
		// above it.
		return Divisor == T(0) ? (Value >= MaxValue ? T(1) : T(0)) : (Value - MinValue) / Divisor;
	}
	template <typename T> static constexpr T GetMappedRangeValueClamped(T InA, T InB, T OutA, T OutB, T Value)
	{
		// Clamping the fraction instead of the result also works when OutA is greater than OutB.
		// Mapping 15 from 0-10 to 100-200 gives a fraction of 1.5, limited to 1, and so 200.
		const T Pct = Clamp(GetRangePct(InA, InB, Value), T(0), T(1));
		return Lerp(OutA, OutB, Pct);
	}
	template <typename T> static constexpr T GetMappedRangeValueUnclamped(T InA, T InB, T OutA, T OutB, T Value)
	{
		// Extrapolates outside the input range: 15 from 0-10 to 100-200 gives 250.
		return Lerp(OutA, OutB, GetRangePct(InA, InB, Value));
	}

	// Adding Divisor - 1 carries a remainder into the next whole unit: 10 by 4 is 13 / 4 = 3, and
	// 8 by 4 is 11 / 4 = 2. Divisor must not be 0, and the sum must fit in 32 bits or it wraps.
	static constexpr uint32 DivideAndRoundUp(uint32 Dividend, uint32 Divisor) { return (Dividend + Divisor - 1) / Divisor; }
	// Rounds up for a non-negative Dividend and a positive Divisor.
	static constexpr int32 DivideAndRoundUp(int32 Dividend, int32 Divisor) { return (Dividend + Divisor - 1) / Divisor; }
	// Finds the smallest R with 2^R >= X: 5 gives 3, while 0 and 1 give 0. The limit of 31 keeps
	// the shift within 32 bits and ends the loop for X above 2^31.
	static uint32 CeilLogTwo(uint32 X) { uint32 R = 0; while ((1u << R) < X && R < 31) ++R; return R; }
	// Counts the shifts until nothing is left: 9 goes 4, 2, 1, 0 and gives 3. Zero gives 0, the
	// same as 1.
	static uint32 FloorLog2(uint32 X) { uint32 R = 0; while (X >>= 1) ++R; return R; }
	// A power of two stays as it is and 5 becomes 8; 0 gives 1. The largest result is 2^31, even
	// for a greater X.
	static uint32 RoundUpToPowerOfTwo(uint32 X) { return 1u << CeilLogTwo(X); }
};
