/*
 * A plain value type whose arithmetic works on each component separately in int32, so results must
 * fit that range.
 */
#pragma once
// Two 32-bit integers: pixel positions and sizes.
#include "Math/MathFwd.h"
#include "Math/MathUtility.h"

class FString;

struct FIntPoint
{
	int32 X = 0, Y = 0;

	static const FIntPoint ZeroValue;
	static const FIntPoint NoneValue;

	constexpr FIntPoint() = default;
	constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
	// Explicit, so a lone integer never turns into a point by accident; FIntPoint(4) is (4, 4).
	explicit constexpr FIntPoint(int32 V) : X(V), Y(V) {}
	explicit constexpr FIntPoint(EForceInit) {}

	constexpr FIntPoint operator+(const FIntPoint& P) const { return {X + P.X, Y + P.Y}; }
	constexpr FIntPoint operator-(const FIntPoint& P) const { return {X - P.X, Y - P.Y}; }
	constexpr FIntPoint operator*(int32 S) const { return {X * S, Y * S}; }
	// Integer division truncates toward zero, so (-3, 5) / 2 gives (-1, 2); S must not be 0.
	constexpr FIntPoint operator/(int32 S) const { return {X / S, Y / S}; }
	// Both components of P must be nonzero, even when only one result is of interest.
	constexpr FIntPoint operator/(const FIntPoint& P) const { return {X / P.X, Y / P.Y}; }
	FIntPoint& operator+=(const FIntPoint& P) { X += P.X; Y += P.Y; return *this; }
	FIntPoint& operator-=(const FIntPoint& P) { X -= P.X; Y -= P.Y; return *this; }
	FIntPoint& operator*=(int32 S) { X *= S; Y *= S; return *this; }
	FIntPoint& operator/=(int32 S) { X /= S; Y /= S; return *this; }
	constexpr bool operator==(const FIntPoint& P) const { return X == P.X && Y == P.Y; }
	constexpr bool operator!=(const FIntPoint& P) const { return !(*this == P); }
	// Index 0 selects X and any other value selects Y, with no range check.
	int32& operator[](int32 I) { return I == 0 ? X : Y; }
	int32 operator[](int32 I) const { return I == 0 ? X : Y; }

	constexpr int32 GetMax() const { return FMath::Max(X, Y); }
	constexpr int32 GetMin() const { return FMath::Min(X, Y); }
	// The product of the components, not a length. It overflows int32 from 46341 x 46341 for
	// square sizes.
	constexpr int32 Size() const { return X * Y; }
	// Squared length, which orders distances without a square root; (3, 4) gives 25. The sum must
	// fit int32, and (32768, 32768) already exceeds it.
	constexpr int32 SizeSquared() const { return X * X + Y * Y; }
	static constexpr FIntPoint ComponentMin(const FIntPoint& A, const FIntPoint& B) { return {FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y)}; }
	static constexpr FIntPoint ComponentMax(const FIntPoint& A, const FIntPoint& B) { return {FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y)}; }
	// Each component divided by Divisor, rounded up (for positive components).
	static constexpr FIntPoint DivideAndRoundUp(FIntPoint P, int32 Divisor) { return {FMath::DivideAndRoundUp(P.X, Divisor), FMath::DivideAndRoundUp(P.Y, Divisor)}; }

	FString ToString() const;
};

uint32 GetTypeHash(const FIntPoint& P);
