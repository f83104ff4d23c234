/*
 * Supplies templated four-component arithmetic in which W is an ordinary component for the
 * operators that build or scale vectors, but is left out of the | product. Building from three
 * values or a 3D vector fills W with one unless told otherwise, and XYZ drops it again.
 */
#pragma once
// A four-component vector: FVector4 (double) and FVector4f (float).
#include "Math/MathFwd.h"
#include "Math/Vector.h"

class FString;

namespace UE::Math
{
template <typename T>
struct TVector4
{
	using FReal = T;
	T X = 0, Y = 0, Z = 0, W = 0;

	constexpr TVector4() = default;
	// W differs by constructor: TVector4(1, 2, 3) has W = 1, while the default and EForceInit
	// forms leave it 0.
	constexpr TVector4(T InX, T InY, T InZ, T InW = T(1)) : X(InX), Y(InY), Z(InZ), W(InW) {}
	constexpr TVector4(const TVector<T>& V, T InW = T(1)) : X(V.X), Y(V.Y), Z(V.Z), W(InW) {}
	explicit constexpr TVector4(EForceInit) {}
	template <typename U, typename = std::enable_if_t<!std::is_same_v<T, U>>>
	explicit constexpr TVector4(const TVector4<U>& V) : X((T)V.X), Y((T)V.Y), Z((T)V.Z), W((T)V.W) {}
	explicit TVector4(const FLinearColor& C);

	constexpr TVector4 operator+(const TVector4& V) const { return {X + V.X, Y + V.Y, Z + V.Z, W + V.W}; }
	constexpr TVector4 operator-(const TVector4& V) const { return {X - V.X, Y - V.Y, Z - V.Z, W - V.W}; }
	constexpr TVector4 operator*(const TVector4& V) const { return {X * V.X, Y * V.Y, Z * V.Z, W * V.W}; }
	constexpr TVector4 operator*(T S) const { return {X * S, Y * S, Z * S, W * S}; }
	// W is divided too, so (2, 4, 6, 1) / 2 ends with W = 0.5.
	constexpr TVector4 operator/(T S) const { const T R = T(1) / S; return {X * R, Y * R, Z * R, W * R}; }
	constexpr TVector4 operator-() const { return {-X, -Y, -Z, -W}; }
	TVector4& operator+=(const TVector4& V) { X += V.X; Y += V.Y; Z += V.Z; W += V.W; return *this; }
	TVector4& operator*=(T S) { X *= S; Y *= S; Z *= S; W *= S; return *this; }
	constexpr bool operator==(const TVector4& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
	constexpr bool operator!=(const TVector4& V) const { return !(*this == V); }
	T& operator[](int32 I) { return (&X)[I]; }
	T operator[](int32 I) const { return (&X)[I]; }

	// Three-component dot and cross products, as the engine defines them on four components.
	constexpr T operator|(const TVector4& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	// Includes W, unlike operator|: (1, 2, 3, 1) with itself gives 15 here and 14 there.
	static constexpr T Dot4(const TVector4& A, const TVector4& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z + A.W * B.W; }
	constexpr TVector<T> XYZ() const { return {X, Y, Z}; }
	bool Equals(const TVector4& V, T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;

	FString ToString() const;
};
}
