/*
 * Lets a header name the math types in references, pointers and function declarations without
 * pulling in their definitions; code that creates a value or reads a member needs the defining
 * header as well. The unsuffixed aliases are the double forms, so FVector and FVector3d are one
 * type and cannot be told apart by overloads, while the f forms are distinct types.
 */
#pragma once
// Forward declarations of the math types and their float and double forms.
#include "HAL/Platform.h"

namespace UE::Math
{
// The definitions have to stay in this namespace with a single type parameter, or the aliases
// below would name templates that are never completed.
template <typename T> struct TVector;
template <typename T> struct TVector2;
template <typename T> struct TVector4;
template <typename T> struct TQuat;
template <typename T> struct TRotator;
template <typename T> struct TMatrix;
template <typename T> struct TTransform;
}

using FVector = UE::Math::TVector<double>;
using FVector3d = UE::Math::TVector<double>;
using FVector3f = UE::Math::TVector<float>;
using FVector2D = UE::Math::TVector2<double>;
using FVector2d = UE::Math::TVector2<double>;
using FVector2f = UE::Math::TVector2<float>;
using FVector4 = UE::Math::TVector4<double>;
using FVector4d = UE::Math::TVector4<double>;
using FVector4f = UE::Math::TVector4<float>;
using FQuat = UE::Math::TQuat<double>;
using FQuat4d = UE::Math::TQuat<double>;
using FQuat4f = UE::Math::TQuat<float>;
using FRotator = UE::Math::TRotator<double>;
using FRotator3d = UE::Math::TRotator<double>;
using FRotator3f = UE::Math::TRotator<float>;
using FMatrix = UE::Math::TMatrix<double>;
using FMatrix44d = UE::Math::TMatrix<double>;
using FMatrix44f = UE::Math::TMatrix<float>;
using FTransform = UE::Math::TTransform<double>;
using FTransform3d = UE::Math::TTransform<double>;
using FTransform3f = UE::Math::TTransform<float>;

struct FIntPoint;
struct FIntVector;
struct FIntRect;
struct FLinearColor;
struct FColor;
