/*
 * Keeps rotation, translation and scale as separate parts, so each can be read or replaced without
 * disturbing the others, and turns them into a matrix on request. Transforms chain from left to
 * right: a local transform stands to the left of its parent's, and GetRelativeTransform recovers
 * that left factor. Quaternion products run the other way, which matters wherever rotations are
 * combined directly.
 */
#pragma once
// Scale, then rotation, then translation: FTransform (double) and FTransform3f
// (float). A * B applies A first, then B.
#include "Math/MathFwd.h"
#include "Math/Vector.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Matrix.h"

class FString;

namespace UE::Math
{
template <typename T>
struct TTransform
{
	using FReal = T;
	TQuat<T> Rotation;
	TVector<T> Translation;
	// Needs its own default because a default TVector is zero, and a zero scale would collapse
	// points onto the translation. The defaults of the other two parts are already neutral.
	TVector<T> Scale3D = TVector<T>(1, 1, 1);

	static const TTransform Identity;

	constexpr TTransform() = default;
	// The constructors from a single part are explicit, so a vector or rotation is not silently
	// taken for a whole transform.
	explicit constexpr TTransform(const TVector<T>& InTranslation) : Translation(InTranslation) {}
	explicit constexpr TTransform(const TQuat<T>& InRotation) : Rotation(InRotation) {}
	explicit TTransform(const TRotator<T>& InRotation);
	constexpr TTransform(const TQuat<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale = TVector<T>(1, 1, 1))
		: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale) {}
	TTransform(const TRotator<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale = TVector<T>(1, 1, 1));

	TVector<T> GetLocation() const { return Translation; }
	TVector<T> GetTranslation() const { return Translation; }
	TQuat<T> GetRotation() const { return Rotation; }
	TVector<T> GetScale3D() const { return Scale3D; }
	TRotator<T> Rotator() const;
	void SetLocation(const TVector<T>& V) { Translation = V; }
	void SetTranslation(const TVector<T>& V) { Translation = V; }
	// Stored as given, without normalising; the caller supplies a unit quaternion.
	void SetRotation(const TQuat<T>& Q) { Rotation = Q; }
	void SetScale3D(const TVector<T>& V) { Scale3D = V; }
	void SetIdentity() { *this = TTransform(); }

	TVector<T> TransformPosition(const TVector<T>& V) const;
	TVector<T> TransformPositionNoScale(const TVector<T>& V) const;
	TVector<T> TransformVector(const TVector<T>& V) const;
	TVector<T> TransformVectorNoScale(const TVector<T>& V) const;
	TVector<T> InverseTransformPosition(const TVector<T>& V) const;
	TVector<T> InverseTransformVector(const TVector<T>& V) const;
	// The right-hand quaternion turns first, so Q is taken as a local rotation and Rotation is
	// applied after it.
	TQuat<T> TransformRotation(const TQuat<T>& Q) const { return Rotation * Q; }

	TTransform operator*(const TTransform& Other) const;
	// Appends Other: it takes effect after what this transform already does.
	TTransform& operator*=(const TTransform& Other) { return *this = *this * Other; }
	// Exact for uniform scale; with non-uniform scale and rotation no transform of this form is.
	TTransform Inverse() const;
	// The transform of this relative to Other: this == Result * Other.
	TTransform GetRelativeTransform(const TTransform& Other) const;
	bool Equals(const TTransform& Other, T Tolerance = (T)UE_KINDA_SMALL_NUMBER) const;

	TMatrix<T> ToMatrixWithScale() const;
	TMatrix<T> ToMatrixNoScale() const;

	FString ToString() const;
};
}
