#include "EaseCurves.h"

// Every curve is evaluated in single precision except where a comment says
// double: there x and the named products are widened, the constants are
// doubles and the result is rounded to float once at the end. 2x < 1 tests
// the float x + x (exact). Powers of two use powf except in OutElastic; the
// Elastic curves multiply by the double 1/6 rather than dividing by 6. Only
// the Expo curves are guarded at exactly 0 and 1. These choices are part of
// the results: content timings depend on them to the last bit.

namespace
{
constexpr double OneSixth = 1.0 / 6.0;

float Pow2f(float Exponent)
{
	return FMath::Pow(2.0f, Exponent);
}

bool IsExpoGuarded(float X)
{
	return X == 0.0f || X == 1.0f;
}
}

float BounceOut(float X)
{
	if (X < 0.36363637f) return 7.5625f * X * X;
	if (X < 0.72727275f)
	{
		const float T = X - 0.54545456f;
		return 7.5625f * T * T + 0.75f;
	}
	if (X < 0.90909094f)
	{
		const float T = X - 0.8181818f;
		return 7.5625f * T * T + 0.9375f;
	}
	const float T = X - 0.95454544f;
	return 7.5625f * T * T + 0.984375f;
}

float EaseAlpha(float X, EDemoEaseType Type)
{
	const float X2 = X + X;
	switch (static_cast<uint8>(Type))
	{
	case uint8(EDemoEaseType::Linear):
		return X;
	case uint8(EDemoEaseType::InCubic):
		return X * X * X;
	case uint8(EDemoEaseType::InQuartic):
		return (X * X) * (X * X);
	case uint8(EDemoEaseType::InExpo):
		if (IsExpoGuarded(X)) return X;
		return Pow2f(10.0f * (X - 1.0f));
	case uint8(EDemoEaseType::InCircle):
		return 1.0f - FMath::Sqrt(1.0f - X * X);
	case uint8(EDemoEaseType::InBounce):
		return 1.0f - BounceOut(1.0f - X);
	case uint8(EDemoEaseType::InElastic):
	{
		// Power and bracket in float; the 1/6, the sine and the product in double.
		const float P = Pow2f(10.0f * (X - 1.0f));
		const float B = (X - 1.0f) * 125.66371f - 9.424778f;
		return (float)(-(double)P * std::sin((double)B * OneSixth));
	}
	case uint8(EDemoEaseType::InBack):
	{
		// Double, with x squared in float first.
		const float XX = X * X;
		return (float)((2.70158 * (double)X - 1.70158) * (double)XX);
	}
	case uint8(EDemoEaseType::OutCubic):
	{
		const float T = X - 1.0f;
		return T * T * T + 1.0f;
	}
	case uint8(EDemoEaseType::OutQuartic):
	{
		const float T = X - 1.0f;
		return 1.0f - T * T * T * T;
	}
	case uint8(EDemoEaseType::OutExpo):
		if (IsExpoGuarded(X)) return X;
		return 1.0f - Pow2f(-10.0f * X);
	case uint8(EDemoEaseType::OutCircle):
	{
		const float T = X - 1.0f;
		return FMath::Sqrt(1.0f - T * T);
	}
	case uint8(EDemoEaseType::OutBounce):
		return BounceOut(X);
	case uint8(EDemoEaseType::OutElastic):
	{
		// Exponent and bracket in float; the power, 1/6, sine, product and sum in double.
		const float E = -10.0f * X;
		const float B = -125.66371f * X - 9.424778f;
		return (float)(std::pow(2.0, (double)E) * std::sin((double)B * OneSixth) + 1.0);
	}
	case uint8(EDemoEaseType::OutBack):
	{
		// Double.
		const double T = (double)X - 1.0;
		return (float)((T * 2.70158 + 1.70158) * (T * T) + 1.0);
	}
	case uint8(EDemoEaseType::InOutCubic):
	{
		if (X2 < 1.0f) return X2 * X * X2;
		const float T = X - 1.0f;
		return 4.0f * T * T * T + 1.0f;
	}
	case uint8(EDemoEaseType::InOutQuartic):
	{
		if (X2 < 1.0f) return 8.0f * X * X * X * X;
		const float T = X - 1.0f;
		return 1.0f - 8.0f * T * T * T * T;
	}
	case uint8(EDemoEaseType::InOutExpo):
		if (IsExpoGuarded(X)) return X;
		if (X < 0.5f) return Pow2f(20.0f * X - 11.0f);
		return 1.0f - Pow2f(-20.0f * X + 9.0f);
	case uint8(EDemoEaseType::InOutCircle):
	{
		if (X2 < 1.0f) return (1.0f - FMath::Sqrt(1.0f - X2 * X2)) * 0.5f;
		const float T = X - 1.0f;
		return (FMath::Sqrt(1.0f - 4.0f * T * T) + 1.0f) * 0.5f;
	}
	case uint8(EDemoEaseType::InOutBounce):
		if (X2 < 1.0f) return 0.5f - BounceOut(1.0f - X2) * 0.5f;
		return (BounceOut(X2 - 1.0f) + 1.0f) * 0.5f;
	case uint8(EDemoEaseType::InOutElastic):
	{
		const float S = FMath::Sin(27.92527f * X - 15.53343f);
		if (X2 < 1.0f) return Pow2f(20.0f * X - 10.0f) * -0.5f * S;
		return Pow2f(-20.0f * X + 10.0f) * 0.5f * S + 1.0f;
	}
	case uint8(EDemoEaseType::InOutBack):
	{
		// Double.
		const double D = (double)X;
		if (X2 < 1.0f)
		{
			const double D2 = 2.0 * D;
			return (float)((3.5949095 * D2 - 2.5949095) * (2.0 * D * D));
		}
		const double T = D - 1.0;
		return (float)(2.0 * T * T * (3.5949095 * (2.0 * T) + 2.5949095) + 1.0);
	}
	case uint8(EDemoEaseType::None):
		return 0.0f;
	default:
		return X;
	}
}

namespace QuilEase
{
float EaseFloat(float In, float Out, EDemoEaseType EaseType, float Alpha)
{
	const float E = EaseAlpha(Alpha, EaseType);
	return E * (Out - In) + In;
}

float EaseFloat2(float In, float Out, EDemoEaseType EaseType1, EDemoEaseType EaseType2, float Alpha, float Blend)
{
	const float A = EaseAlpha(Alpha, EaseType1);
	const float B = EaseAlpha(Alpha, EaseType2);
	const float W = (B - A) * Blend + A;
	return W * (Out - In) + In;
}

FVector EaseVector(const FVector& In, const FVector& Out, EDemoEaseType EaseType, float Alpha)
{
	const double E = EaseAlpha(Alpha, EaseType);
	return FVector(In.X + (Out.X - In.X) * E, In.Y + (Out.Y - In.Y) * E, In.Z + (Out.Z - In.Z) * E);
}

FVector2D EaseVector2D(const FVector2D& In, const FVector2D& Out, EDemoEaseType EaseType, float Alpha)
{
	const double E = EaseAlpha(Alpha, EaseType);
	return FVector2D(In.X + (Out.X - In.X) * E, In.Y + (Out.Y - In.Y) * E);
}

FQuat EaseQuat(const FQuat& In, const FQuat& Out, EDemoEaseType EaseType, float Alpha)
{
	const double E = EaseAlpha(Alpha, EaseType);
	// The default tolerance is the float 1e-8 widened to double.
	return FQuat::Slerp_NotNormalized(In, Out, E).GetNormalized();
}

FRotator EaseRotator(const FRotator& In, const FRotator& Out, EDemoEaseType EaseType, float Alpha)
{
	return EaseQuat(In.Quaternion(), Out.Quaternion(), EaseType, Alpha).Rotator();
}
}
