/*
 * Implements 4x4 matrix arithmetic, inversion and the extraction of scale and rotation. Vectors
 * are rows multiplied from the left, so A * B applies A first, rows 0 to 2 hold the transformed
 * axes and row 3 holds the translation. Determinant and Inverse share the 2x2 minors gathered by
 * TMinors, and the inverse transforms build a full inverse on each call. Rotation is read out
 * through ToQuat, which strips scale first, and Rotator converts that quaternion.
 */
#include "Math/Matrix.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Containers/String.h"

namespace UE::Math
{
// Also the result Inverse falls back to when the determinant is zero.
template <typename T> const TMatrix<T> TMatrix<T>::Identity;

// Each result element is a row of this matrix times a column of O. Writing into a separate R keeps
// the inputs intact while they are still being read, so a matrix can be multiplied by itself.
template <typename T>
TMatrix<T> TMatrix<T>::operator*(const TMatrix& O) const
{
	TMatrix R(ForceInit);
	for (int32 I = 0; I < 4; ++I)
		for (int32 J = 0; J < 4; ++J)
			R.M[I][J] = M[I][0] * O.M[0][J] + M[I][1] * O.M[1][J] + M[I][2] * O.M[2][J] + M[I][3] * O.M[3][J];
	return R;
}

template <typename T>
TMatrix<T> TMatrix<T>::operator+(const TMatrix& O) const
{
	TMatrix R(ForceInit);
	for (int32 I = 0; I < 4; ++I)
		for (int32 J = 0; J < 4; ++J) R.M[I][J] = M[I][J] + O.M[I][J];
	return R;
}

template <typename T>
TMatrix<T> TMatrix<T>::operator*(T S) const
{
	TMatrix R(ForceInit);
	for (int32 I = 0; I < 4; ++I)
		for (int32 J = 0; J < 4; ++J) R.M[I][J] = M[I][J] * S;
	return R;
}

// Exact comparison, element by element; use Equals where rounding may have crept in.
template <typename T>
bool TMatrix<T>::operator==(const TMatrix& O) const
{
	for (int32 I = 0; I < 4; ++I)
		for (int32 J = 0; J < 4; ++J)
			if (M[I][J] != O.M[I][J]) return false;
	return true;
}

template <typename T>
bool TMatrix<T>::Equals(const TMatrix& O, T Tolerance) const
{
	for (int32 I = 0; I < 4; ++I)
		for (int32 J = 0; J < 4; ++J)
			if (FMath::Abs(M[I][J] - O.M[I][J]) > Tolerance) return false;
	return true;
}

// W scales row 3, so a W of 1 picks up the translation and a W of 0 leaves it out.
template <typename T>
TVector4<T> TMatrix<T>::TransformFVector4(const TVector4<T>& V) const
{
	return TVector4<T>(V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0] + V.W * M[3][0],
	                   V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1] + V.W * M[3][1],
	                   V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2] + V.W * M[3][2],
	                   V.X * M[0][3] + V.Y * M[1][3] + V.Z * M[2][3] + V.W * M[3][3]);
}

// Inverts the whole matrix every time; for many points, keep one Inverse() and reuse it. With a
// zero determinant the transform used is Identity.
template <typename T>
TVector<T> TMatrix<T>::InverseTransformPosition(const TVector<T>& V) const
{
	return Inverse().TransformPosition(V).XYZ();
}

template <typename T>
TVector<T> TMatrix<T>::InverseTransformVector(const TVector<T>& V) const
{
	return Inverse().TransformVector(V);
}

template <typename T>
TMatrix<T> TMatrix<T>::GetTransposed() const
{
	TMatrix R(ForceInit);
	for (int32 I = 0; I < 4; ++I)
		for (int32 J = 0; J < 4; ++J) R.M[I][J] = M[J][I];
	return R;
}

namespace
{
// The 2x2 minors of rows 0-1 (S) and rows 2-3 (C), from which the
// determinant and the adjugate follow (Laplace expansion by pairs of rows).
template <typename T>
struct TMinors
{
	// S values pair columns 01, 02, 03, 12, 13 and 23 of the upper rows, and C values pair the
	// same columns of the lower rows. Inverse relies on this numbering.
	T S0, S1, S2, S3, S4, S5, C0, C1, C2, C3, C4, C5;
	explicit TMinors(const T (&A)[4][4])
	{
		S0 = A[0][0] * A[1][1] - A[1][0] * A[0][1];
		S1 = A[0][0] * A[1][2] - A[1][0] * A[0][2];
		S2 = A[0][0] * A[1][3] - A[1][0] * A[0][3];
		S3 = A[0][1] * A[1][2] - A[1][1] * A[0][2];
		S4 = A[0][1] * A[1][3] - A[1][1] * A[0][3];
		S5 = A[0][2] * A[1][3] - A[1][2] * A[0][3];
		C5 = A[2][2] * A[3][3] - A[3][2] * A[2][3];
		C4 = A[2][1] * A[3][3] - A[3][1] * A[2][3];
		C3 = A[2][1] * A[3][2] - A[3][1] * A[2][2];
		C2 = A[2][0] * A[3][3] - A[3][0] * A[2][3];
		C1 = A[2][0] * A[3][2] - A[3][0] * A[2][2];
		C0 = A[2][0] * A[3][1] - A[3][0] * A[2][1];
	}
	// Each upper minor is multiplied by the lower minor of the two remaining columns, hence S0
	// with C5 and S1 with C4. The signs follow the column permutation.
	T Determinant() const { return S0 * C5 - S1 * C4 + S2 * C3 + S3 * C2 - S4 * C1 + S5 * C0; }
};
}

template <typename T>
T TMatrix<T>::Determinant() const
{
	return TMinors<T>(M).Determinant();
}

template <typename T>
TMatrix<T> TMatrix<T>::Inverse() const
{
	const TMinors<T> N(M);
	const T Det = N.Determinant();
	// Only an exact zero counts as singular. A uniform scale of 0.01 already has a determinant of
	// 0.000001 and can still be inverted, so a coarse threshold would reject usable matrices.
	if (Det == T(0)) return Identity;
	const T I = T(1) / Det;
	const auto& A = M;
	TMatrix R(ForceInit);
	// Adjugate over determinant: each element is a signed 3x3 cofactor, already transposed,
	// expanded along one row with the stored minors. Columns 0 and 1 of the result use the C
	// minors, columns 2 and 3 the S minors.
	R.M[0][0] = (A[1][1] * N.C5 - A[1][2] * N.C4 + A[1][3] * N.C3) * I;
	R.M[0][1] = (-A[0][1] * N.C5 + A[0][2] * N.C4 - A[0][3] * N.C3) * I;
	R.M[0][2] = (A[3][1] * N.S5 - A[3][2] * N.S4 + A[3][3] * N.S3) * I;
	R.M[0][3] = (-A[2][1] * N.S5 + A[2][2] * N.S4 - A[2][3] * N.S3) * I;
	R.M[1][0] = (-A[1][0] * N.C5 + A[1][2] * N.C2 - A[1][3] * N.C1) * I;
	R.M[1][1] = (A[0][0] * N.C5 - A[0][2] * N.C2 + A[0][3] * N.C1) * I;
	R.M[1][2] = (-A[3][0] * N.S5 + A[3][2] * N.S2 - A[3][3] * N.S1) * I;
	R.M[1][3] = (A[2][0] * N.S5 - A[2][2] * N.S2 + A[2][3] * N.S1) * I;
	R.M[2][0] = (A[1][0] * N.C4 - A[1][1] * N.C2 + A[1][3] * N.C0) * I;
	R.M[2][1] = (-A[0][0] * N.C4 + A[0][1] * N.C2 - A[0][3] * N.C0) * I;
	R.M[2][2] = (A[3][0] * N.S4 - A[3][1] * N.S2 + A[3][3] * N.S0) * I;
	R.M[2][3] = (-A[2][0] * N.S4 + A[2][1] * N.S2 - A[2][3] * N.S0) * I;
	R.M[3][0] = (-A[1][0] * N.C3 + A[1][1] * N.C1 - A[1][2] * N.C0) * I;
	R.M[3][1] = (A[0][0] * N.C3 - A[0][1] * N.C1 + A[0][2] * N.C0) * I;
	R.M[3][2] = (-A[3][0] * N.S3 + A[3][1] * N.S1 - A[3][2] * N.S0) * I;
	R.M[3][3] = (A[2][0] * N.S3 - A[2][1] * N.S1 + A[2][2] * N.S0) * I;
	return R;
}

// Adds to row 3 directly, which equals multiplying by a translation matrix on the right as long as
// column 3 is 0, 0, 0, 1.
template <typename T>
TMatrix<T> TMatrix<T>::ConcatTranslation(const TVector<T>& V) const
{
	TMatrix R = *this;
	R.M[3][0] += V.X;
	R.M[3][1] += V.Y;
	R.M[3][2] += V.Z;
	return R;
}

template <typename T>
TVector<T> TMatrix<T>::GetScaleVector(T Tolerance) const
{
	TVector<T> S;
	for (int32 I = 0; I < 3; ++I)
	{
		const T Sq = GetScaledAxis(I).SizeSquared();
		// Tolerance is compared with the squared length: 0.0001 zeroes axes up to 0.01 long. The
		// root is never negative, so a mirrored axis reports a positive scale.
		S[I] = Sq > Tolerance ? FMath::Sqrt(Sq) : T(0);
	}
	return S;
}

template <typename T>
TQuat<T> TMatrix<T>::ToQuat() const
{
	// Rows are the turned axes; R[i][j] below is the column form M[j][i].
	TVector<T> Ax[3];
	// Scale has to go first, because the formulas below hold only for unit axes.
	for (int32 I = 0; I < 3; ++I) Ax[I] = GetScaledAxis(I).GetSafeNormal();
	auto R = [&Ax](int32 I, int32 J) { return Ax[J][I]; };
	const T Trace = R(0, 0) + R(1, 1) + R(2, 2);
	TQuat<T> Q;
	// The four branches divide by a component known to be well away from zero. A positive trace
	// means W is above 0.5 in size; otherwise the largest diagonal element picks X, Y or Z.
	// Identity has trace 3, so S is 0.25 and W is 1.
	if (Trace > T(0))
	{
		const T S = T(0.5) / FMath::Sqrt(Trace + T(1));
		Q = TQuat<T>((R(2, 1) - R(1, 2)) * S, (R(0, 2) - R(2, 0)) * S, (R(1, 0) - R(0, 1)) * S, T(0.25) / S);
	}
	else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2))
	{
		// S is four times X here. Half a turn about X has the diagonal 1, -1, -1, giving S = 4 and
		// X = 1.
		const T S = T(2) * FMath::Sqrt(T(1) + R(0, 0) - R(1, 1) - R(2, 2));
		Q = TQuat<T>(T(0.25) * S, (R(0, 1) + R(1, 0)) / S, (R(0, 2) + R(2, 0)) / S, (R(2, 1) - R(1, 2)) / S);
	}
	else if (R(1, 1) > R(2, 2))
	{
		const T S = T(2) * FMath::Sqrt(T(1) + R(1, 1) - R(0, 0) - R(2, 2));
		Q = TQuat<T>((R(0, 1) + R(1, 0)) / S, T(0.25) * S, (R(1, 2) + R(2, 1)) / S, (R(0, 2) - R(2, 0)) / S);
	}
	else
	{
		const T S = T(2) * FMath::Sqrt(T(1) + R(2, 2) - R(0, 0) - R(1, 1));
		Q = TQuat<T>((R(0, 2) + R(2, 0)) / S, (R(1, 2) + R(2, 1)) / S, T(0.25) * S, (R(1, 0) - R(0, 1)) / S);
	}
	// Takes out the rounding error left by the roots and divisions.
	Q.Normalize();
	return Q;
}

template <typename T>
TRotator<T> TMatrix<T>::Rotator() const
{
	return ToQuat().Rotator();
}

template <typename T>
FString TMatrix<T>::ToString() const
{
	FString Out;
	for (int32 I = 0; I < 4; ++I)
		Out += FString::Printf("[%g %g %g %g] ", (double)M[I][0], (double)M[I][1], (double)M[I][2], (double)M[I][3]);
	return Out.TrimEnd();
}

// The template bodies live in this source file, so only the element types instantiated here can be
// linked against.
template struct TMatrix<float>;
template struct TMatrix<double>;
}
