#pragma once
// Ease curves and the eased interpolations built on them. The arithmetic of
// every curve is fixed to the last bit (see EaseCurves.cpp); the build turns
// off floating-point contraction so that no compiler fuses or reorders it.
#include "CoreMinimal.h"
#include "QuilVaneStatics.h"

// The eased value of X by the curve Type. Any 8-bit type value is accepted:
// those past None behave as Linear. X is not clamped.
QUILVANE_API float EaseAlpha(float X, EDemoEaseType Type);
// The four-parabola bounce from which the bounce curves are made.
QUILVANE_API float BounceOut(float X);

namespace QuilEase
{
// EaseAlpha(Alpha) * (Out - In) + In, in single precision.
QUILVANE_API float EaseFloat(float In, float Out, EDemoEaseType EaseType, float Alpha);
// A Blend of two curves (0 gives the first, 1 the second; not clamped) applied as in EaseFloat.
QUILVANE_API float EaseFloat2(float In, float Out, EDemoEaseType EaseType1, EDemoEaseType EaseType2, float Alpha, float Blend);
// In + (Out - In) * EaseAlpha(Alpha) per component, in double precision.
QUILVANE_API FVector EaseVector(const FVector& In, const FVector& Out, EDemoEaseType EaseType, float Alpha);
QUILVANE_API FVector2D EaseVector2D(const FVector2D& In, const FVector2D& Out, EDemoEaseType EaseType, float Alpha);
// The unnormalised slerp at the eased alpha, then normalised; the identity
// when the blend has (almost) no length.
QUILVANE_API FQuat EaseQuat(const FQuat& In, const FQuat& Out, EDemoEaseType EaseType, float Alpha);
// EaseQuat between the two rotations' quaternions, turned back into a rotator.
QUILVANE_API FRotator EaseRotator(const FRotator& In, const FRotator& Out, EDemoEaseType EaseType, float Alpha);
}
