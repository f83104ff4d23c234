/*
 * Supplies the engine's templated 2D vector arithmetic as small value operations defined mostly in
 * the header. The arithmetic operators build new vectors, while the compound forms modify the
 * vector and return it for chaining. Lengths and distances are built on the componentwise
 * operators, and the named products forward to the | and ^ operators. Nothing here checks for zero
 * divisors or bad indices, so callers must.
 */
#pragma once
// A two-component vector: FVector2D (double) and FVector2f (float).
#include "Math/MathFwd.h"
#include "Math/Vector.h"

class FString;

namespace UE::Math
{
template <typename T>
struct TVector2
{
	using FReal = T;
	T X = 0, Y = 0;

	static const TVector2 ZeroVector;
	static const TVector2 UnitVector;

	constexpr TVector2() = default;
	explicit constexpr TVector2(T V) : X(V), Y(V) {}
	constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
	// The body is empty because the member initialisers already set both components to zero.
	explicit constexpr TVector2(EForceInit) {}
	template <typename U, typename = std::enable_if_t<!std::is_same_v<T, U>>>
	explicit constexpr TVector2(const TVector2<U>& V) : X((T)V.X), Y((T)V.Y) {}
	explicit TVector2(FIntPoint P);
	explicit constexpr TVector2(const TVector<T>& V) : X(V.X), Y(V.Y) {}

	constexpr TVector2 operator+(const TVector2& V) const { return {X + V.X, Y + V.Y}; }
	constexpr TVector2 operator-(const TVector2& V) const { return {X - V.X, Y - V.Y}; }
	constexpr TVector2 operator*(const TVector2& V) const { return {X * V.X, Y * V.Y}; }
	constexpr TVector2 operator/(const TVector2& V) const { return {X / V.X, Y / V.Y}; }
	constexpr TVector2 operator*(T S) const { return {X * S, Y * S}; }
	// Divides once and multiplies twice: (6, 4) / 2 uses R = 0.5 and gives (3, 2). Rounding can
	// therefore differ slightly from dividing each component.
	constexpr TVector2 operator/(T S) const { const T R = T(1) / S; return {X * R, Y * R}; }
	constexpr TVector2 operator-() const { return {-X, -Y}; }
	TVector2& operator+=(const TVector2& V) { X += V.X; Y += V.Y; return *this; }
	TVector2& operator-=(const TVector2& V) { X -= V.X; Y -= V.Y; return *this; }
	TVector2& operator*=(T S) { X *= S; Y *= S; return *this; }
	TVector2& operator/=(T S) { const T R = T(1) / S; X *= R; Y *= R; return *this; }
	constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
	constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }
	T& operator[](int32 I) { return (&X)[I]; }
	T operator[](int32 I) const { return (&X)[I]; }

	constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
	// Signed and order-dependent: (1, 0) ^ (0, 1) is 1, and swapping the operands gives -1.
	constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }
	static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
	static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }

	T Size() const { return std::sqrt(X * X + Y * Y); }
	constexpr T SizeSquared() const { return X * X + Y * Y; }
	static T Distance(const TVector2& A, const TVector2& B) { return (B - A).Size(); }
	// Skips the square root, so compare it with a squared limit: (0, 0) to (3, 4) gives 25, not 5.
	static constexpr T DistSquared(const TVector2& A, const TVector2& B) { return (B - A).SizeSquared(); }
	T GetMax() const { return FMath::Max(X, Y); }
	T GetMin() const { return FMath::Min(X, Y); }
	bool IsZero() const { return X == 0 && Y == 0; }
	bool IsNearlyZero(T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;
	bool Equals(const TVector2& V, T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;
	TVector2 GetSafeNormal(T Tolerance = (T)UE_SMALL_NUMBER) const;
	FIntPoint IntPoint() const;

	FString ToString() const;
};

template <typename T> constexpr TVector2<T> operator*(T S, const TVector2<T>& V) { return V * S; }
}
