/*
 * Supplies the component arithmetic, products and lengths that the rotation, matrix and transform
 * types build on. Lengths come from SizeSquared, which needs no square root and is the cheaper
 * choice for comparing distances. Equality is exact, with Equals and IsNearlyZero taking a
 * tolerance. TRotator and TQuat are only forward declared here, so code that calls the conversions
 * to them must include their headers too.
 */
#pragma once
// A three-component vector: FVector (double) and FVector3f (float).
#include "Math/MathFwd.h"
#include "Math/MathUtility.h"

class FString;

namespace UE::Math
{
template <typename T>
struct TVector
{
	using FReal = T;
	// The index operators count from X, so the order of these members is part of the interface.
	T X = 0, Y = 0, Z = 0;

	static const TVector ZeroVector;
	static const TVector OneVector;
	static const TVector UpVector;
	static const TVector DownVector;
	static const TVector ForwardVector;
	static const TVector BackwardVector;
	static const TVector RightVector;
	static const TVector LeftVector;
	static const TVector XAxisVector;
	static const TVector YAxisVector;
	static const TVector ZAxisVector;

	constexpr TVector() = default;
	explicit constexpr TVector(T V) : X(V), Y(V), Z(V) {}
	constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
	explicit constexpr TVector(EForceInit) {}
	// Explicit because going from double to float loses precision. The condition leaves the
	// same-type case to the ordinary copy constructor.
	template <typename U, typename = std::enable_if_t<!std::is_same_v<T, U>>>
	explicit constexpr TVector(const TVector<U>& V) : X((T)V.X), Y((T)V.Y), Z((T)V.Z) {}

	constexpr TVector operator+(const TVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
	constexpr TVector operator-(const TVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
	// Multiplies component by component; the dot and cross products are the | and ^ operators.
	constexpr TVector operator*(const TVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
	constexpr TVector operator/(const TVector& V) const { return {X / V.X, Y / V.Y, Z / V.Z}; }
	constexpr TVector operator*(T S) const { return {X * S, Y * S, Z * S}; }
	// Divides once and multiplies three times, so the last bit can differ from a direct division.
	// S is not checked: 0 makes R infinite, and a component of 0 then becomes NaN.
	constexpr TVector operator/(T S) const { const T R = T(1) / S; return {X * R, Y * R, Z * R}; }
	constexpr TVector operator+(T S) const { return {X + S, Y + S, Z + S}; }
	constexpr TVector operator-(T S) const { return {X - S, Y - S, Z - S}; }
	constexpr TVector operator-() const { return {-X, -Y, -Z}; }
	TVector& operator+=(const TVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
	TVector& operator-=(const TVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
	TVector& operator*=(const TVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
	TVector& operator*=(T S) { X *= S; Y *= S; Z *= S; return *this; }
	TVector& operator/=(T S) { const T R = T(1) / S; X *= R; Y *= R; Z *= R; return *this; }
	constexpr bool operator==(const TVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	constexpr bool operator!=(const TVector& V) const { return !(*this == V); }
	T& operator[](int32 I) { return (&X)[I]; }
	T operator[](int32 I) const { return (&X)[I]; }

	// Dot product and cross product, with the engine's operator spellings.
	constexpr T operator|(const TVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	// X ^ Y gives Z: (1, 0, 0) ^ (0, 1, 0) is (0, 0, 1), and swapping the operands flips the sign.
	// Both ^ and | bind more loosely than +, * and ==, so put them in parentheses within larger
	// expressions.
	constexpr TVector operator^(const TVector& V) const { return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X}; }
	static constexpr T DotProduct(const TVector& A, const TVector& B) { return A | B; }
	static constexpr TVector CrossProduct(const TVector& A, const TVector& B) { return A ^ B; }

	T Size() const { return std::sqrt(SizeSquared()); }
	constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z; }
	T Length() const { return Size(); }
	constexpr T SquaredLength() const { return SizeSquared(); }
	// Ignores Z: (3, 4, 12) gives 5, where Size gives 13.
	T Size2D() const { return std::sqrt(X * X + Y * Y); }
	static T Dist(const TVector& A, const TVector& B) { return (B - A).Size(); }
	static T Distance(const TVector& A, const TVector& B) { return Dist(A, B); }
	// Compare this with a squared radius, not a plain one.
	static constexpr T DistSquared(const TVector& A, const TVector& B) { return (B - A).SizeSquared(); }
	T GetMax() const { return FMath::Max3(X, Y, Z); }
	T GetMin() const { return FMath::Min3(X, Y, Z); }
	// Largest magnitude, whatever the sign: (-5, 2, 3) gives 5, where GetMax gives 3.
	T GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	TVector GetAbs() const { return {FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)}; }

	bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
	bool IsNearlyZero(T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;
	bool Equals(const TVector& V, T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;
	bool IsNormalized() const;
	bool ContainsNaN() const;

	// Scales to unit length; false (and unchanged) when the squared size is at most Tolerance.
	bool Normalize(T Tolerance = (T)UE_SMALL_NUMBER);
	// The unit vector, or the zero vector when the squared size is at most Tolerance.
	TVector GetSafeNormal(T Tolerance = (T)UE_SMALL_NUMBER) const;
	TVector GetUnsafeNormal() const;
	TVector GetClampedToMaxSize(T MaxSize) const;

	// The rotation that points the forward axis along this vector (no roll).
	TRotator<T> Rotation() const;
	TRotator<T> ToOrientationRotator() const { return Rotation(); }
	TQuat<T> ToOrientationQuat() const;

	FString ToString() const;
};

template <typename T> constexpr TVector<T> operator*(T S, const TVector<T>& V) { return V * S; }
// With a float scalar and a double vector, the template above would deduce two different types for
// T and fail; this overload accepts the pair and widens S. An integer scalar also lands here and
// passes through float. The constraint excludes float vectors, for which both overloads would
// match.
template <typename T> constexpr TVector<T> operator*(float S, const TVector<T>& V) requires(!std::is_same_v<T, float>) { return V * (T)S; }
}
