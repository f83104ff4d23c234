#pragma once
// A rotation quaternion: FQuat (double) and FQuat4f (float). X, Y, Z are the
// vector part and W the scalar part; products compose as matrices do, so
// (A * B) rotates by B first and then by A.
#include "Math/MathFwd.h"
#include "Math/Vector.h"

class FString;

namespace UE::Math
{
template <typename T>
struct TQuat
{
	using FReal = T;
	T X = 0, Y = 0, Z = 0, W = 1;

	static const TQuat Identity;

	constexpr TQuat() = default;
	constexpr TQuat(T InX, T InY, T InZ, T InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	explicit constexpr TQuat(EForceInit) {}
	// Rotation by AngleRad radians about the unit vector Axis.
	TQuat(const TVector<T>& Axis, T AngleRad);
	explicit TQuat(const TRotator<T>& R);
	template <typename U, typename = std::enable_if_t<!std::is_same_v<T, U>>>
	explicit constexpr TQuat(const TQuat<U>& Q) : X((T)Q.X), Y((T)Q.Y), Z((T)Q.Z), W((T)Q.W) {}

	// Hamilton product.
	TQuat operator*(const TQuat& Q) const;
	TQuat& operator*=(const TQuat& Q) { return *this = *this * Q; }
	constexpr TQuat operator*(T S) const { return {X * S, Y * S, Z * S, W * S}; }
	constexpr TQuat operator+(const TQuat& Q) const { return {X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W}; }
	constexpr TQuat operator-(const TQuat& Q) const { return {X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W}; }
	constexpr TQuat operator-() const { return {-X, -Y, -Z, -W}; }
	constexpr bool operator==(const TQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
	constexpr bool operator!=(const TQuat& Q) const { return !(*this == Q); }
	// Four-component dot product.
	constexpr T operator|(const TQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }

	constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	T Size() const { return std::sqrt(SizeSquared()); }
	// Scales to unit size; a quaternion whose squared size is below Tolerance becomes the identity.
	void Normalize(T Tolerance = (T)UE_SMALL_NUMBER);
	TQuat GetNormalized(T Tolerance = (T)UE_SMALL_NUMBER) const;
	bool IsNormalized() const;
	bool IsIdentity(T Tolerance = (T)UE_SMALL_NUMBER) const;
	// Same rotation within Tolerance per component, with Q or with -Q.
	bool Equals(const TQuat& Q, T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;
	bool ContainsNaN() const;

	// The conjugate: the inverse of a unit quaternion.
	constexpr TQuat Inverse() const { return {-X, -Y, -Z, W}; }
	TVector<T> RotateVector(const TVector<T>& V) const;
	TVector<T> UnrotateVector(const TVector<T>& V) const;
	TVector<T> operator*(const TVector<T>& V) const { return RotateVector(V); }
	TVector<T> GetAxisX() const { return RotateVector(TVector<T>(1, 0, 0)); }
	TVector<T> GetAxisY() const { return RotateVector(TVector<T>(0, 1, 0)); }
	TVector<T> GetAxisZ() const { return RotateVector(TVector<T>(0, 0, 1)); }
	TVector<T> GetForwardVector() const { return GetAxisX(); }
	TVector<T> GetRightVector() const { return GetAxisY(); }
	TVector<T> GetUpVector() const { return GetAxisZ(); }
	TVector<T> Vector() const { return GetAxisX(); }
	void ToAxisAndAngle(TVector<T>& Axis, T& AngleRad) const;
	T GetAngle() const;
	// Angle in radians of the rotation from this to Q.
	T AngularDistance(const TQuat& Q) const;

	// Pitch, yaw and roll in degrees; handles the poles at pitch +-90.
	TRotator<T> Rotator() const;
	// Roll, pitch, yaw in degrees as X, Y, Z.
	TVector<T> Euler() const;
	static TQuat MakeFromEuler(const TVector<T>& Euler);
	static TQuat MakeFromRotator(const TRotator<T>& R);
	static TQuat FindBetweenNormals(const TVector<T>& A, const TVector<T>& B);
	static TQuat FindBetweenVectors(const TVector<T>& A, const TVector<T>& B);

	// Spherical interpolation along the shorter arc, not normalised; blends the
	// components linearly when the quaternions are almost parallel (|dot| >= 0.9999).
	static TQuat Slerp_NotNormalized(const TQuat& A, const TQuat& B, T Alpha);
	static TQuat Slerp(const TQuat& A, const TQuat& B, T Alpha) { return Slerp_NotNormalized(A, B, Alpha).GetNormalized(); }
	// Component blend along the shorter arc, not normalised.
	static TQuat FastLerp(const TQuat& A, const TQuat& B, T Alpha);

	// The rotation matrix (rows are the turned axes, no translation).
	TMatrix<T> ToMatrix() const;

	FString ToString() const;
};
}
