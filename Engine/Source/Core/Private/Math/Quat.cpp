/*
 * Implements rotation by unit quaternions: building them from axes, angles, rotators or vector
 * pairs, then composing, blending, applying and converting them. A * B applies B first, the
 * reverse of the matrix order. Q and -Q are the same rotation, which Equals, AngularDistance and
 * both blends take into account. The rotation formulas assume unit length, so blended results need
 * a Normalize before they are used to rotate. Euler angles pass through TRotator in both
 * directions.
 */
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Matrix.h"
#include "Containers/String.h"

namespace UE::Math
{
template <typename T> const TQuat<T> TQuat<T>::Identity(0, 0, 0, 1);

// Axis must have unit length, or the result will not. The half angle is used because rotating a
// vector applies the quaternion twice: 90 degrees about Z gives Z = W = 0.7071.
template <typename T>
TQuat<T>::TQuat(const TVector<T>& Axis, T AngleRad)
{
	const T S = FMath::Sin(T(0.5) * AngleRad);
	X = Axis.X * S;
	Y = Axis.Y * S;
	Z = Axis.Z * S;
	W = FMath::Cos(T(0.5) * AngleRad);
}

template <typename T>
TQuat<T>::TQuat(const TRotator<T>& R) : TQuat(R.Quaternion())
{
}

// Hamilton product. It does not commute, so swapping the operands changes which rotation comes
// first.
template <typename T>
TQuat<T> TQuat<T>::operator*(const TQuat& Q) const
{
	return TQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y,
	             W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
	             W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
	             W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
}

// Tolerance is compared with the squared length. Too short a quaternion becomes Identity, and so
// does one holding NaN, since the comparison then fails.
template <typename T>
void TQuat<T>::Normalize(T Tolerance)
{
	const T S = SizeSquared();
	if (S >= Tolerance)
	{
		const T Scale = FMath::InvSqrt(S);
		X *= Scale;
		Y *= Scale;
		Z *= Scale;
		W *= Scale;
	}
	else
	{
		*this = Identity;
	}
}

template <typename T>
TQuat<T> TQuat<T>::GetNormalized(T Tolerance) const
{
	TQuat R = *this;
	R.Normalize(Tolerance);
	return R;
}

template <typename T>
bool TQuat<T>::IsNormalized() const
{
	return FMath::Abs(T(1) - SizeSquared()) < (T)UE_THRESH_QUAT_NORMALIZED;
}

template <typename T>
bool TQuat<T>::IsIdentity(T Tolerance) const
{
	return Equals(Identity, Tolerance);
}

// All four components must match with the same sign choice, so either the whole of Q or the whole
// of -Q has to be close.
template <typename T>
bool TQuat<T>::Equals(const TQuat& Q, T Tolerance) const
{
	const bool bSame = FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance
		&& FMath::Abs(Z - Q.Z) <= Tolerance && FMath::Abs(W - Q.W) <= Tolerance;
	const bool bNegated = FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance
		&& FMath::Abs(Z + Q.Z) <= Tolerance && FMath::Abs(W + Q.W) <= Tolerance;
	return bSame || bNegated;
}

// Infinities are reported too, as the test is for finite values.
template <typename T>
bool TQuat<T>::ContainsNaN() const
{
	return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W);
}

template <typename T>
TVector<T> TQuat<T>::RotateVector(const TVector<T>& V) const
{
	// v' = v + w t + q x t with t = 2 (q x v).
	const TVector<T> Q(X, Y, Z);
	const TVector<T> Tw = (Q ^ V) * T(2);
	return V + Tw * W + (Q ^ Tw);
}

template <typename T>
TVector<T> TQuat<T>::UnrotateVector(const TVector<T>& V) const
{
	return Inverse().RotateVector(V);
}

template <typename T>
void TQuat<T>::ToAxisAndAngle(TVector<T>& Axis, T& AngleRad) const
{
	AngleRad = GetAngle();
	// The sine of the half angle. Max guards the root when rounding pushes W just past 1.
	const T S = FMath::Sqrt(FMath::Max(T(1) - W * W, T(0)));
	// Near zero rotation the axis is undefined, so +X stands in and the division is avoided.
	Axis = S >= (T)UE_SMALL_NUMBER ? TVector<T>(X / S, Y / S, Z / S) : TVector<T>(1, 0, 0);
}

template <typename T>
T TQuat<T>::GetAngle() const
{
	return T(2) * FMath::Acos(W);
}

template <typename T>
T TQuat<T>::AngularDistance(const TQuat& Q) const
{
	const T D = *this | Q;
	// D is the cosine of half the angle between the two, and 2D^2 - 1 that of the full angle.
	// Squaring drops the sign, so Q and -Q give the same distance.
	return FMath::Acos(T(2) * D * D - T(1));
}

template <typename T>
TRotator<T> TQuat<T>::Rotator() const
{
	// Sine of the pitch is 2 (XZ - WY); near +-1 yaw and roll share one degree of
	// freedom, so pitch is pinned to +-90 and roll takes what yaw leaves.
	const T Singularity = Z * X - W * Y;
	// YawY and YawX are the Y and X components of the rotated forward axis.
	const T YawY = T(2) * (W * Z + X * Y);
	const T YawX = T(1) - T(2) * (Y * Y + Z * Z);
	// Singularity is half the sine, so this stands for a sine of 0.999999, a pitch of about 89.92
	// degrees.
	const T Threshold = T(0.4999995);
	const T ToDeg = T(180.0 / UE_DOUBLE_PI);

	TRotator<T> R;
	// Yaw has to be set before the branches, since both pole cases derive roll from it.
	R.Yaw = FMath::Atan2(YawY, YawX) * ToDeg;
	if (Singularity < -Threshold)
	{
		R.Pitch = T(-90);
		R.Roll = TRotator<T>::NormalizeAxis(-R.Yaw - T(2) * FMath::Atan2(X, W) * ToDeg);
	}
	else if (Singularity > Threshold)
	{
		R.Pitch = T(90);
		R.Roll = TRotator<T>::NormalizeAxis(R.Yaw - T(2) * FMath::Atan2(X, W) * ToDeg);
	}
	else
	{
		R.Pitch = FMath::Asin(T(2) * Singularity) * ToDeg;
		R.Roll = FMath::Atan2(T(-2) * (W * X + Y * Z), T(1) - T(2) * (X * X + Y * Y)) * ToDeg;
	}
	return R;
}

template <typename T>
TVector<T> TQuat<T>::Euler() const
{
	return Rotator().Euler();
}

template <typename T>
TQuat<T> TQuat<T>::MakeFromEuler(const TVector<T>& E)
{
	return TRotator<T>::MakeFromEuler(E).Quaternion();
}

template <typename T>
TQuat<T> TQuat<T>::MakeFromRotator(const TRotator<T>& R)
{
	return R.Quaternion();
}

// Both inputs must be unit vectors. The cross product has length 2sc and Wv is 2c^2, with s and c
// the sine and cosine of the half angle, so normalizing gives the rotation without trigonometry.
// From +X to +Y: (0, 0, 1, 1) becomes (0, 0, 0.7071, 0.7071).
template <typename T>
TQuat<T> TQuat<T>::FindBetweenNormals(const TVector<T>& A, const TVector<T>& B)
{
	const T Wv = T(1) + (A | B);
	TQuat R;
	if (Wv >= T(1e-6))
	{
		const TVector<T> C = A ^ B;
		R = TQuat(C.X, C.Y, C.Z, Wv);
	}
	else
	{
		// Opposite vectors: half a turn about any axis perpendicular to A.
		R = FMath::Abs(A.X) > FMath::Abs(A.Y) ? TQuat(-A.Z, 0, A.X, 0) : TQuat(0, -A.Z, A.Y, 0);
	}
	R.Normalize();
	return R;
}

// A vector too short to normalize becomes zero, which makes Wv 1 and the cross product zero, so
// the result is Identity.
template <typename T>
TQuat<T> TQuat<T>::FindBetweenVectors(const TVector<T>& A, const TVector<T>& B)
{
	return FindBetweenNormals(A.GetSafeNormal(), B.GetSafeNormal());
}

template <typename T>
TQuat<T> TQuat<T>::Slerp_NotNormalized(const TQuat& A, const TQuat& B, T Alpha)
{
	const T RawCosom = A | B;
	const T Cosom = FMath::Abs(RawCosom);
	T ScaleA, ScaleB;
	// Sin(Omega) nears zero for almost equal rotations, so those use plain linear weights.
	// Otherwise, Cosom 0.5 at Alpha 0.5 weighs both ends by sin 30 / sin 60 = 0.577.
	if (Cosom < T(0.9999))
	{
		const T Omega = FMath::Acos(Cosom);
		const T InvSin = T(1) / FMath::Sin(Omega);
		ScaleA = FMath::Sin((T(1) - Alpha) * Omega) * InvSin;
		ScaleB = FMath::Sin(Alpha * Omega) * InvSin;
	}
	else
	{
		ScaleA = T(1) - Alpha;
		ScaleB = Alpha;
	}
	// The shorter arc: B and -B are the same rotation.
	ScaleB = RawCosom >= T(0) ? ScaleB : -ScaleB;
	return TQuat(ScaleA * A.X + ScaleB * B.X, ScaleA * A.Y + ScaleB * B.Y, ScaleA * A.Z + ScaleB * B.Z,
	             ScaleA * A.W + ScaleB * B.W);
}

// Blends linearly after flipping B onto A's side. The result shrinks between the ends: halfway
// between perpendicular quaternions its length is 0.7071, so normalize it before rotating with it.
template <typename T>
TQuat<T> TQuat<T>::FastLerp(const TQuat& A, const TQuat& B, T Alpha)
{
	const T DotSign = (A | B) >= T(0) ? T(1) : T(-1);
	return A * (T(1) - Alpha) + B * (Alpha * DotSign);
}

template <typename T>
TMatrix<T> TQuat<T>::ToMatrix() const
{
	const T X2 = X + X, Y2 = Y + Y, Z2 = Z + Z;
	const T XX = X * X2, XY = X * Y2, XZ = X * Z2;
	const T YY = Y * Y2, YZ = Y * Z2, ZZ = Z * Z2;
	const T WX = W * X2, WY = W * Y2, WZ = W * Z2;
	return TMatrix<T>(TVector<T>(T(1) - (YY + ZZ), XY + WZ, XZ - WY),
	                  TVector<T>(XY - WZ, T(1) - (XX + ZZ), YZ + WX),
	                  TVector<T>(XZ + WY, YZ - WX, T(1) - (XX + YY)),
	                  TVector<T>(0, 0, 0));
}

template <typename T>
FString TQuat<T>::ToString() const
{
	return FString::Printf("X=%.9f Y=%.9f Z=%.9f W=%.9f", (double)X, (double)Y, (double)Z, (double)W);
}

template struct TQuat<float>;
template struct TQuat<double>;
}
