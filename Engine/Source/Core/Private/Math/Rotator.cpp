/*
 * Handles rotations stored as pitch, yaw and roll in degrees. Angles may hold any number of turns;
 * the comparisons wrap each axis first, through ClampAxis and NormalizeAxis. Rotating vectors and
 * inverting go through Quaternion, which fixes the order of the three turns, and TQuat::Rotator
 * leads back.
 */
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Containers/String.h"

namespace UE::Math
{
template <typename T> const TRotator<T> TRotator<T>::ZeroRotator(0, 0, 0);

template <typename T>
TRotator<T>::TRotator(const TQuat<T>& Q) : TRotator(Q.Rotator())
{
}

// Wraps into 0 up to but excluding 360: -90 becomes 270 and 720 becomes 0.
template <typename T>
T TRotator<T>::ClampAxis(T Angle)
{
	Angle = std::fmod(Angle, T(360));
	if (Angle < T(0)) Angle += T(360);
	// A tiny negative angle rounds up to a full turn.
	return Angle < T(360) ? Angle : T(0);
}

// Wraps into the range above -180 up to and including 180: 270 becomes -90, and -180 becomes 180.
template <typename T>
T TRotator<T>::NormalizeAxis(T Angle)
{
	Angle = ClampAxis(Angle);
	if (Angle > T(180)) Angle -= T(360);
	return Angle;
}

template <typename T>
bool TRotator<T>::IsZero() const
{
	return ClampAxis(Pitch) == 0 && ClampAxis(Yaw) == 0 && ClampAxis(Roll) == 0;
}

template <typename T>
bool TRotator<T>::IsNearlyZero(T Tolerance) const
{
	return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance
		&& FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
}

// Wrapping the difference makes 179.99 and -180 only 0.01 apart. Axes are compared one by one, so
// two different triples for the same orientation do not match.
template <typename T>
bool TRotator<T>::Equals(const TRotator& R, T Tolerance) const
{
	return (*this - R).IsNearlyZero(Tolerance);
}

template <typename T>
bool TRotator<T>::ContainsNaN() const
{
	return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll);
}

template <typename T>
TRotator<T> TRotator<T>::GetNormalized() const
{
	return {NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)};
}

template <typename T>
void TRotator<T>::Normalize()
{
	*this = GetNormalized();
}

template <typename T>
TRotator<T> TRotator<T>::Clamp() const
{
	return {ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)};
}

// Negating the three angles would not undo them, because the inverse also needs the turns in
// reverse order; the quaternion takes care of that.
template <typename T>
TRotator<T> TRotator<T>::GetInverse() const
{
	return Quaternion().Inverse().Rotator();
}

template <typename T>
TQuat<T> TRotator<T>::Quaternion() const
{
	// Yaw about +Z, then pitch about -Y, then roll about -X (the signs make
	// positive pitch raise the nose and positive roll lower the left side),
	// composed as Q = Yaw * Pitch * Roll and expanded.
	const T HalfToRad = T(UE_DOUBLE_PI / 360.0);
	// Sines and cosines of the half angles; HalfToRad folds the halving into the degree
	// conversion, so 90 becomes 0.785 radians.
	T SP, CP, SY, CY, SR, CR;
	FMath::SinCos(&SP, &CP, Pitch * HalfToRad);
	FMath::SinCos(&SY, &CY, Yaw * HalfToRad);
	FMath::SinCos(&SR, &CR, Roll * HalfToRad);
	return TQuat<T>(CR * SP * SY - SR * CP * CY,
	                -CR * SP * CY - SR * CP * SY,
	                CR * CP * SY - SR * SP * CY,
	                CR * CP * CY + SR * SP * SY);
}

// The direction +X points to after the rotation. Roll turns about that direction and so drops out:
// yaw 90 gives (0, 1, 0) and pitch 90 gives (0, 0, 1).
template <typename T>
TVector<T> TRotator<T>::Vector() const
{
	T SP, CP, SY, CY;
	FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(Pitch));
	FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(Yaw));
	return {CP * CY, CP * SY, SP};
}

template <typename T>
TVector<T> TRotator<T>::RotateVector(const TVector<T>& V) const
{
	return Quaternion().RotateVector(V);
}

template <typename T>
TVector<T> TRotator<T>::UnrotateVector(const TVector<T>& V) const
{
	return Quaternion().UnrotateVector(V);
}

template <typename T>
FString TRotator<T>::ToString() const
{
	return FString::Printf("P=%f Y=%f R=%f", (double)Pitch, (double)Yaw, (double)Roll);
}

template struct TRotator<float>;
template struct TRotator<double>;
}
