/*
 * Provides the named direction constants, comparison, normalization and orientation of
 * three-component vectors. +X is forward, +Y right and +Z up, which agrees with TRotator, whose
 * zero rotation faces +X. Length tests work on squared lengths to save a root, so tolerances
 * passed to the normalizing functions are squared too.
 */
#include "Math/Vector.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Containers/String.h"

namespace UE::Math
{
template <typename T> const TVector<T> TVector<T>::ZeroVector(0, 0, 0);
template <typename T> const TVector<T> TVector<T>::OneVector(1, 1, 1);
template <typename T> const TVector<T> TVector<T>::UpVector(0, 0, 1);
template <typename T> const TVector<T> TVector<T>::DownVector(0, 0, -1);
template <typename T> const TVector<T> TVector<T>::ForwardVector(1, 0, 0);
template <typename T> const TVector<T> TVector<T>::BackwardVector(-1, 0, 0);
template <typename T> const TVector<T> TVector<T>::RightVector(0, 1, 0);
template <typename T> const TVector<T> TVector<T>::LeftVector(0, -1, 0);
template <typename T> const TVector<T> TVector<T>::XAxisVector(1, 0, 0);
template <typename T> const TVector<T> TVector<T>::YAxisVector(0, 1, 0);
template <typename T> const TVector<T> TVector<T>::ZAxisVector(0, 0, 1);

template <typename T>
bool TVector<T>::IsNearlyZero(T Tolerance) const
{
	return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
}

// Compares per component, so the distance between two equal vectors can exceed Tolerance.
template <typename T>
bool TVector<T>::Equals(const TVector& V, T Tolerance) const
{
	return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
}

template <typename T>
bool TVector<T>::IsNormalized() const
{
	return FMath::Abs(T(1) - SizeSquared()) < (T)UE_THRESH_QUAT_NORMALIZED;
}

template <typename T>
bool TVector<T>::ContainsNaN() const
{
	return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z);
}

// On false the vector is left as it was, so callers should check the result before using it as a
// direction.
template <typename T>
bool TVector<T>::Normalize(T Tolerance)
{
	const T S = SizeSquared();
	if (S <= Tolerance) return false;
	*this *= FMath::InvSqrt(S);
	return true;
}

// A vector of exactly unit length comes back unchanged, with no rounding added. One too short
// gives ZeroVector; a Tolerance of 0.0001 rejects lengths up to 0.01.
template <typename T>
TVector<T> TVector<T>::GetSafeNormal(T Tolerance) const
{
	const T S = SizeSquared();
	if (S == T(1)) return *this;
	if (S <= Tolerance) return ZeroVector;
	return *this * FMath::InvSqrt(S);
}

// Has no length check, so the caller must know the vector is not zero.
template <typename T>
TVector<T> TVector<T>::GetUnsafeNormal() const
{
	return *this * FMath::InvSqrt(SizeSquared());
}

template <typename T>
TVector<T> TVector<T>::GetClampedToMaxSize(T MaxSize) const
{
	if (MaxSize < (T)UE_KINDA_SMALL_NUMBER) return ZeroVector;
	const T S = SizeSquared();
	// Comparing squares is valid because the early return has ruled out a negative MaxSize. (3, 4,
	// 0) limited to 2.5 has S = 25 and is scaled by 0.5 to (1.5, 2, 0).
	if (S > MaxSize * MaxSize) return *this * (MaxSize * FMath::InvSqrt(S));
	return *this;
}

// A direction says nothing about roll, so that is 0. Atan2 copes with X = 0: (0, 0, 5) gives yaw 0
// and pitch 90.
template <typename T>
TRotator<T> TVector<T>::Rotation() const
{
	const T Yaw = FMath::RadiansToDegrees(FMath::Atan2(Y, X));
	const T Pitch = FMath::RadiansToDegrees(FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y)));
	return TRotator<T>(Pitch, Yaw, 0);
}

template <typename T>
TQuat<T> TVector<T>::ToOrientationQuat() const
{
	return Rotation().Quaternion();
}

template <typename T>
FString TVector<T>::ToString() const
{
	return FString::Printf("X=%3.3f Y=%3.3f Z=%3.3f", (double)X, (double)Y, (double)Z);
}

template struct TVector<float>;
template struct TVector<double>;
}
