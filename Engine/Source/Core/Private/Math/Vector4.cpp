/*
 * Builds four-component vectors from colours, compares them per component and prints them.
 */
#include "Math/Vector4.h"
#include "Math/LinearColor.h"
#include "Containers/String.h"

namespace UE::Math
{
// R, G, B and A land in X, Y, Z and W unchanged, with no clamping or sRGB conversion.
template <typename T>
TVector4<T>::TVector4(const FLinearColor& C) : X((T)C.R), Y((T)C.G), Z((T)C.B), W((T)C.A)
{
}

template <typename T>
bool TVector4<T>::Equals(const TVector4& V, T Tolerance) const
{
	return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance
		&& FMath::Abs(W - V.W) <= Tolerance;
}

template <typename T>
FString TVector4<T>::ToString() const
{
	return FString::Printf("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f", (double)X, (double)Y, (double)Z, (double)W);
}

template struct TVector4<float>;
template struct TVector4<double>;
}
