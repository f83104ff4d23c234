/*
 * A plain value type with component-wise int32 arithmetic, the three-axis counterpart of
 * FIntPoint.
 */
#pragma once
// Three 32-bit integers: grid coordinates and dispatch sizes.
#include "Math/MathFwd.h"
#include "Math/MathUtility.h"

class FString;

struct FIntVector
{
	int32 X = 0, Y = 0, Z = 0;

	static const FIntVector ZeroValue;
	static const FIntVector NoneValue;

	constexpr FIntVector() = default;
	constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
	explicit constexpr FIntVector(int32 V) : X(V), Y(V), Z(V) {}
	// Sets nothing itself; the member initializers supply the zeros.
	explicit constexpr FIntVector(EForceInit) {}

	constexpr FIntVector operator+(const FIntVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
	constexpr FIntVector operator-(const FIntVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
	constexpr FIntVector operator*(int32 S) const { return {X * S, Y * S, Z * S}; }
	// Truncates toward zero, so (-7, 7, 8) / 2 gives (-3, 3, 4); S must not be 0.
	constexpr FIntVector operator/(int32 S) const { return {X / S, Y / S, Z / S}; }
	FIntVector& operator+=(const FIntVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
	FIntVector& operator-=(const FIntVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
	constexpr bool operator==(const FIntVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	constexpr bool operator!=(const FIntVector& V) const { return !(*this == V); }
	// Index 0 is X and 1 is Y; every other value, negative ones included, falls through to Z.
	int32& operator[](int32 I) { return I == 0 ? X : (I == 1 ? Y : Z); }
	int32 operator[](int32 I) const { return I == 0 ? X : (I == 1 ? Y : Z); }

	constexpr int32 GetMax() const { return FMath::Max3(X, Y, Z); }
	constexpr int32 GetMin() const { return FMath::Min3(X, Y, Z); }
	// The number of cells in a grid of these dimensions, not a length. A cube of side 1290 still
	// fits int32, while 1291 overflows.
	constexpr int32 Size() const { return X * Y * Z; }
	// Rounding up keeps a partly filled last group: (100, 64, 1) by 8 gives (13, 8, 1).
	static constexpr FIntVector DivideAndRoundUp(FIntVector V, int32 Divisor)
	{
		return {FMath::DivideAndRoundUp(V.X, Divisor), FMath::DivideAndRoundUp(V.Y, Divisor), FMath::DivideAndRoundUp(V.Z, Divisor)};
	}

	FString ToString() const;
};

uint32 GetTypeHash(const FIntVector& V);
