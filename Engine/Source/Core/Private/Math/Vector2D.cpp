/*
 * Provides constants, tolerance checks, normalization and integer conversion for two-component
 * vectors. Comparisons work per component, while GetSafeNormal tests the squared length.
 */
#include "Math/Vector2D.h"
#include "Math/IntPoint.h"
#include "Containers/String.h"

namespace UE::Math
{
template <typename T> const TVector2<T> TVector2<T>::ZeroVector(0, 0);
template <typename T> const TVector2<T> TVector2<T>::UnitVector(1, 1);

// As float, coordinates beyond 16777216 may lose their last digits.
template <typename T>
TVector2<T>::TVector2(FIntPoint P) : X((T)P.X), Y((T)P.Y)
{
}

template <typename T>
bool TVector2<T>::IsNearlyZero(T Tolerance) const
{
	return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance;
}

template <typename T>
bool TVector2<T>::Equals(const TVector2& V, T Tolerance) const
{
	return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
}

template <typename T>
TVector2<T> TVector2<T>::GetSafeNormal(T Tolerance) const
{
	const T S = SizeSquared();
	// Returns zero for a vector too short to have a direction, avoiding a division by zero.
	if (S <= Tolerance) return ZeroVector;
	return *this * FMath::InvSqrt(S);
}

// Rounds to the nearest integer instead of truncating, so 2.6 becomes 3.
template <typename T>
FIntPoint TVector2<T>::IntPoint() const
{
	return FIntPoint(FMath::RoundToInt32((double)X), FMath::RoundToInt32((double)Y));
}

template <typename T>
FString TVector2<T>::ToString() const
{
	return FString::Printf("X=%3.3f Y=%3.3f", (double)X, (double)Y);
}

template struct TVector2<float>;
template struct TVector2<double>;
}
