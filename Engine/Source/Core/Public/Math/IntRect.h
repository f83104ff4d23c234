#pragma once
// An integer rectangle from Min (inclusive) to Max (exclusive).
#include "Math/IntPoint.h"

class FString;

struct FIntRect
{
	FIntPoint Min;
	FIntPoint Max;

	constexpr FIntRect() = default;
	constexpr FIntRect(int32 X0, int32 Y0, int32 X1, int32 Y1) : Min(X0, Y0), Max(X1, Y1) {}
	constexpr FIntRect(FIntPoint InMin, FIntPoint InMax) : Min(InMin), Max(InMax) {}

	constexpr int32 Width() const { return Max.X - Min.X; }
	constexpr int32 Height() const { return Max.Y - Min.Y; }
	constexpr int32 Area() const { return Width() * Height(); }
	constexpr FIntPoint Size() const { return {Width(), Height()}; }
	constexpr bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
	constexpr bool Contains(FIntPoint P) const { return P.X >= Min.X && P.X < Max.X && P.Y >= Min.Y && P.Y < Max.Y; }
	constexpr bool operator==(const FIntRect& R) const { return Min == R.Min && Max == R.Max; }
	constexpr bool operator!=(const FIntRect& R) const { return !(*this == R); }
	FIntRect operator+(const FIntPoint& P) const { return {Min + P, Max + P}; }
	FIntRect operator-(const FIntPoint& P) const { return {Min - P, Max - P}; }
	FIntRect operator*(int32 S) const { return {Min * S, Max * S}; }

	FIntPoint GetCenter() const { return {Min.X + Width() / 2, Min.Y + Height() / 2}; }
	// Grows the rectangle to cover P.
	void Include(FIntPoint P);
	// The overlap of this and Other; false and an empty rectangle when they do not meet.
	bool Intersect(const FIntRect& Other, FIntRect* OutOverlap = nullptr) const;
	void Clip(const FIntRect& Bounds);
	// Each coordinate divided by Divisor, Min rounded down and Max up.
	static FIntRect DivideAndRoundUp(FIntRect R, int32 Divisor);

	FString ToString() const;
};
