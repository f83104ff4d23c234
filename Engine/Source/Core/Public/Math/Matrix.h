#pragma once
// A 4x4 matrix for row vectors: a point transforms as P * M, the translation
// sits in row 3, and A * B applies A first, then B. FMatrix (double) and
// FMatrix44f (float).
#include "Math/MathFwd.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"

class FString;

namespace UE::Math
{
template <typename T>
struct TMatrix
{
	using FReal = T;
	alignas(16) T M[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

	static const TMatrix Identity;

	constexpr TMatrix() = default;
	explicit constexpr TMatrix(EForceInit) : M{} {}
	// Rows from four 4D vectors.
	constexpr TMatrix(const TVector4<T>& R0, const TVector4<T>& R1, const TVector4<T>& R2, const TVector4<T>& R3)
		: M{{R0.X, R0.Y, R0.Z, R0.W}, {R1.X, R1.Y, R1.Z, R1.W}, {R2.X, R2.Y, R2.Z, R2.W}, {R3.X, R3.Y, R3.Z, R3.W}} {}
	// Axes in rows 0-2 (W 0) and the origin in row 3 (W 1).
	constexpr TMatrix(const TVector<T>& XAxis, const TVector<T>& YAxis, const TVector<T>& ZAxis, const TVector<T>& Origin)
		: M{{XAxis.X, XAxis.Y, XAxis.Z, 0}, {YAxis.X, YAxis.Y, YAxis.Z, 0}, {ZAxis.X, ZAxis.Y, ZAxis.Z, 0}, {Origin.X, Origin.Y, Origin.Z, 1}} {}
	template <typename U, typename = std::enable_if_t<!std::is_same_v<T, U>>>
	explicit TMatrix(const TMatrix<U>& Other)
	{
		for (int32 R = 0; R < 4; ++R)
			for (int32 C = 0; C < 4; ++C) M[R][C] = (T)Other.M[R][C];
	}

	void SetIdentity() { *this = TMatrix(); }
	TMatrix operator*(const TMatrix& Other) const;
	TMatrix& operator*=(const TMatrix& Other) { return *this = *this * Other; }
	TMatrix operator+(const TMatrix& Other) const;
	TMatrix operator*(T S) const;
	bool operator==(const TMatrix& Other) const;
	bool operator!=(const TMatrix& Other) const { return !(*this == Other); }
	bool Equals(const TMatrix& Other, T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;

	TVector4<T> TransformFVector4(const TVector4<T>& V) const;
	TVector4<T> TransformPosition(const TVector<T>& V) const { return TransformFVector4(TVector4<T>(V, 1)); }
	TVector<T> TransformVector(const TVector<T>& V) const { return TransformFVector4(TVector4<T>(V, 0)).XYZ(); }
	// Position through the inverse; for matrices that have one.
	TVector<T> InverseTransformPosition(const TVector<T>& V) const;
	TVector<T> InverseTransformVector(const TVector<T>& V) const;

	TMatrix GetTransposed() const;
	T Determinant() const;
	// The inverse; the identity for a singular matrix (determinant 0).
	TMatrix Inverse() const;
	TMatrix InverseFast() const { return Inverse(); }

	TVector<T> GetOrigin() const { return {M[3][0], M[3][1], M[3][2]}; }
	void SetOrigin(const TVector<T>& V) { M[3][0] = V.X; M[3][1] = V.Y; M[3][2] = V.Z; }
	TMatrix ConcatTranslation(const TVector<T>& V) const;
	TMatrix RemoveTranslation() const { TMatrix R = *this; R.M[3][0] = R.M[3][1] = R.M[3][2] = 0; return R; }
	// Row I (0-2) as a vector: the transformed X, Y or Z axis with scale.
	TVector<T> GetScaledAxis(int32 I) const { return {M[I][0], M[I][1], M[I][2]}; }
	TVector<T> GetColumn(int32 I) const { return {M[0][I], M[1][I], M[2][I]}; }
	void SetAxis(int32 I, const TVector<T>& Axis) { M[I][0] = Axis.X; M[I][1] = Axis.Y; M[I][2] = Axis.Z; }
	TVector<T> GetScaleVector(T Tolerance = (T)UE_SMALL_NUMBER) const;
	// The rotation part, with the axes normalised first.
	TQuat<T> ToQuat() const;
	TRotator<T> Rotator() const;

	FString ToString() const;
};
}
