#pragma once
// Pitch (about Y), yaw (about Z) and roll (about X) in degrees: FRotator
// (double) and FRotator3f (float). Positive yaw turns +X towards +Y, positive
// pitch raises +X towards +Z; roll applies first, then pitch, then yaw.
#include "Math/MathFwd.h"
#include "Math/Vector.h"

class FString;

namespace UE::Math
{
template <typename T>
struct TRotator
{
	using FReal = T;
	T Pitch = 0, Yaw = 0, Roll = 0;

	static const TRotator ZeroRotator;

	constexpr TRotator() = default;
	explicit constexpr TRotator(T V) : Pitch(V), Yaw(V), Roll(V) {}
	constexpr TRotator(T InPitch, T InYaw, T InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
	explicit constexpr TRotator(EForceInit) {}
	explicit TRotator(const TQuat<T>& Q);
	template <typename U, typename = std::enable_if_t<!std::is_same_v<T, U>>>
	explicit constexpr TRotator(const TRotator<U>& R) : Pitch((T)R.Pitch), Yaw((T)R.Yaw), Roll((T)R.Roll) {}

	constexpr TRotator operator+(const TRotator& R) const { return {Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll}; }
	constexpr TRotator operator-(const TRotator& R) const { return {Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll}; }
	constexpr TRotator operator*(T S) const { return {Pitch * S, Yaw * S, Roll * S}; }
	constexpr TRotator operator-() const { return {-Pitch, -Yaw, -Roll}; }
	TRotator& operator+=(const TRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
	TRotator& operator-=(const TRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }
	TRotator& operator*=(T S) { Pitch *= S; Yaw *= S; Roll *= S; return *this; }
	constexpr bool operator==(const TRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
	constexpr bool operator!=(const TRotator& R) const { return !(*this == R); }

	bool IsZero() const;
	bool IsNearlyZero(T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;
	// Same angles within Tolerance degrees, modulo full turns.
	bool Equals(const TRotator& R, T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;
	bool ContainsNaN() const;

	// An angle folded into [0, 360).
	static T ClampAxis(T Angle);
	// An angle folded into (-180, 180].
	static T NormalizeAxis(T Angle);
	TRotator GetNormalized() const;
	void Normalize();
	TRotator Clamp() const;
	TRotator GetInverse() const;

	TQuat<T> Quaternion() const;
	// The forward axis (+X) turned by this rotation.
	TVector<T> Vector() const;
	TVector<T> RotateVector(const TVector<T>& V) const;
	TVector<T> UnrotateVector(const TVector<T>& V) const;
	// Roll, pitch, yaw as X, Y, Z.
	TVector<T> Euler() const { return {Roll, Pitch, Yaw}; }
	static TRotator MakeFromEuler(const TVector<T>& Euler) { return {Euler.Y, Euler.Z, Euler.X}; }

	FString ToString() const;
};

template <typename T> constexpr TRotator<T> operator*(T S, const TRotator<T>& R) { return R * S; }
}
