/*
 * Combines scale, rotation and translation, applied to a point in that order. Plain vectors skip
 * the translation, and the inverse functions undo the steps in reverse. A * B applies A first,
 * although the quaternions inside are multiplied the other way round. SafeReciprocal supplies each
 * inverse scale, so an axis scaled to zero maps back to 0 instead of infinity.
 */
#include "Math/Transform.h"
#include "Containers/String.h"

namespace UE::Math
{
template <typename T> const TTransform<T> TTransform<T>::Identity;

namespace
{
// 1/S per component, 0 where a component is (nearly) zero.
template <typename T>
TVector<T> SafeReciprocal(const TVector<T>& S)
{
	auto Rcp = [](T V) { return FMath::Abs(V) <= (T)UE_SMALL_NUMBER ? T(0) : T(1) / V; };
	return TVector<T>(Rcp(S.X), Rcp(S.Y), Rcp(S.Z));
}
}

template <typename T>
TTransform<T>::TTransform(const TRotator<T>& InRotation) : Rotation(InRotation.Quaternion())
{
}

template <typename T>
TTransform<T>::TTransform(const TRotator<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale)
	: Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale)
{
}

template <typename T>
TRotator<T> TTransform<T>::Rotator() const
{
	return Rotation.Rotator();
}

// Scaling happens in local space, before the rotation. With scale 2, a yaw of 90 and translation
// (10, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and then (10, 2, 0).
template <typename T>
TVector<T> TTransform<T>::TransformPosition(const TVector<T>& V) const
{
	return Rotation.RotateVector(Scale3D * V) + Translation;
}

template <typename T>
TVector<T> TTransform<T>::TransformPositionNoScale(const TVector<T>& V) const
{
	return Rotation.RotateVector(V) + Translation;
}

template <typename T>
TVector<T> TTransform<T>::TransformVector(const TVector<T>& V) const
{
	return Rotation.RotateVector(Scale3D * V);
}

template <typename T>
TVector<T> TTransform<T>::TransformVectorNoScale(const TVector<T>& V) const
{
	return Rotation.RotateVector(V);
}

// Undoes the translation, then the rotation, then the scale; the order matters once scale differs
// between axes.
template <typename T>
TVector<T> TTransform<T>::InverseTransformPosition(const TVector<T>& V) const
{
	return Rotation.UnrotateVector(V - Translation) * SafeReciprocal(Scale3D);
}

template <typename T>
TVector<T> TTransform<T>::InverseTransformVector(const TVector<T>& V) const
{
	return Rotation.UnrotateVector(V) * SafeReciprocal(Scale3D);
}

template <typename T>
TTransform<T> TTransform<T>::operator*(const TTransform& B) const
{
	// B.Rotation stands on the left because the right-hand quaternion acts first. This origin is
	// carried through B like any other point, while the scales multiply per axis. The result
	// equals applying both in turn when B's scale is uniform.
	return TTransform(B.Rotation * Rotation, B.Rotation.RotateVector(B.Scale3D * Translation) + B.Translation,
	                  Scale3D * B.Scale3D);
}

template <typename T>
TTransform<T> TTransform<T>::Inverse() const
{
	const TQuat<T> InvRotation = Rotation.Inverse();
	const TVector<T> InvScale = SafeReciprocal(Scale3D);
	// The new translation is where the origin lands under the inverse. With scale 2 and
	// translation (10, 0, 0) it is 0.5 * -10 = -5 on X.
	return TTransform(InvRotation, InvRotation.RotateVector(InvScale * -Translation), InvScale);
}

// Finds the transform which, multiplied by Other on the right, gives this one again, provided no
// axis of Other's scale is near zero. Translation 10 against an Other with translation 4 and scale
// 2 gives 3, and 3 * 2 + 4 = 10.
template <typename T>
TTransform<T> TTransform<T>::GetRelativeTransform(const TTransform& Other) const
{
	const TQuat<T> InvOther = Other.Rotation.Inverse();
	const TVector<T> InvScale = SafeReciprocal(Other.Scale3D);
	return TTransform(InvOther * Rotation, InvOther.RotateVector(Translation - Other.Translation) * InvScale,
	                  Scale3D * InvScale);
}

template <typename T>
bool TTransform<T>::Equals(const TTransform& Other, T Tolerance) const
{
	return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance)
		&& Scale3D.Equals(Other.Scale3D, Tolerance);
}

template <typename T>
TMatrix<T> TTransform<T>::ToMatrixWithScale() const
{
	TMatrix<T> M = Rotation.ToMatrix();
	// Scaling whole rows puts the scale before the rotation, as in TransformPosition, because
	// points are row vectors.
	for (int32 I = 0; I < 3; ++I) M.SetAxis(I, M.GetScaledAxis(I) * Scale3D[I]);
	M.SetOrigin(Translation);
	return M;
}

template <typename T>
TMatrix<T> TTransform<T>::ToMatrixNoScale() const
{
	TMatrix<T> M = Rotation.ToMatrix();
	M.SetOrigin(Translation);
	return M;
}

// Writes translation, rotation as pitch, yaw, roll in degrees, and scale, with a bar between the
// groups.
template <typename T>
FString TTransform<T>::ToString() const
{
	const TRotator<T> R = Rotator();
	return FString::Printf("%f,%f,%f|%f,%f,%f|%f,%f,%f", (double)Translation.X, (double)Translation.Y,
	                       (double)Translation.Z, (double)R.Pitch, (double)R.Yaw, (double)R.Roll, (double)Scale3D.X,
	                       (double)Scale3D.Y, (double)Scale3D.Z);
}

template struct TTransform<float>;
template struct TTransform<double>;
}
