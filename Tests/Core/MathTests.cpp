/*
 * Checks the maths types against hand-worked values and against each other: scalar rounding,
 * rotators, quaternions, matrices, transforms, colours, integer rectangles and vectors. Rotations
 * are compared by building them in two ways or by converting there and back. Product order
 * matters: a quaternion product applies its right factor first, whereas matrix and transform
 * products apply the left one first. Angles are in degrees in FRotator and in radians for an
 * axis-angle FQuat.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"
#include <cstring>

namespace
{
void ExpectSameRotation(const FQuat& A, const FQuat& B, double Tolerance = 1e-9)
{
	EXPECT_TRUE(A.Equals(B, Tolerance)) << A.ToString().ToStdString() << " vs " << B.ToString().ToStdString();
}

// Yaw about +Z, pitch about -Y, roll about -X, applied roll first.
FQuat FromAxes(const FRotator& R)
{
	// Three axis turns give a result to hold against FRotator::Quaternion. Pitch and roll use
	// negative axes: a turn about +Y would take +X down to -Z, so -Y is needed to raise it.
	const FQuat Yaw(FVector(0, 0, 1), FMath::DegreesToRadians(R.Yaw));
	const FQuat Pitch(FVector(0, -1, 0), FMath::DegreesToRadians(R.Pitch));
	const FQuat Roll(FVector(-1, 0, 0), FMath::DegreesToRadians(R.Roll));
	return Yaw * Pitch * Roll;
}
}

TEST(FMath, RoundingAndRanges)
{
	// Round sends halves upwards, so -1.5 gives -1 and -0.5 gives 0, unlike std::round, which
	// gives -2 for -1.5.
	struct { float In; int32 Floor, Round, Trunc, Ceil; } Cases[] = {
		{-1.5f, -2, -1, -1, -1}, {-0.5f, -1, 0, 0, 0}, {0.5f, 0, 1, 0, 1}, {1.5f, 1, 2, 1, 2}, {2.49f, 2, 2, 2, 3},
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(FMath::FloorToInt(C.In), C.Floor) << C.In;
		EXPECT_EQ(FMath::RoundToInt(C.In), C.Round) << C.In;
		EXPECT_EQ(FMath::TruncToInt(C.In), C.Trunc) << C.In;
		EXPECT_EQ(FMath::CeilToInt(C.In), C.Ceil) << C.In;
	}
	EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
	EXPECT_EQ(FMath::Clamp(-1.0, 0.0, 3.0), 0.0);
	EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.5, 0.5));
	EXPECT_FALSE(FMath::IsNearlyEqual(1.0, 1.5000001, 0.5));
	EXPECT_EQ(FMath::Lerp(2.0, 6.0, 0.25), 3.0);
	EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(540.0), 180.0);
	EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(-190.0), 170.0);
	EXPECT_DOUBLE_EQ(FMath::RadiansToDegrees(FMath::DegreesToRadians(33.0)), 33.0);
	EXPECT_FLOAT_EQ(FMath::DegreesToRadians(90), 1.5707964f);
	EXPECT_EQ(FMath::DegreesToRadians(180.0), UE_DOUBLE_PI);
	EXPECT_EQ(FMath::DegreesToRadians(180.0f), UE_PI);
	EXPECT_FLOAT_EQ(FMath::InvSqrt(4.0f), 0.5f);
	// -180 and 180 are the same angle; the upper end is the one kept.
	EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(-180.0), 180.0);
	// -1e-20 + 360 rounds to 360 in a double, so the result has to wrap to 0.
	EXPECT_DOUBLE_EQ(FRotator::ClampAxis(-1e-20), 0.0);
}

TEST(FRotator, ConventionOfTheAxes)
{
	// Positive yaw turns +X towards +Y, positive pitch raises +X towards +Z,
	// positive roll dips +Y towards -Z.
	EXPECT_TRUE(FRotator(0, 90, 0).RotateVector(FVector(1, 0, 0)).Equals(FVector(0, 1, 0), 1e-12));
	EXPECT_TRUE(FRotator(90, 0, 0).RotateVector(FVector(1, 0, 0)).Equals(FVector(0, 0, 1), 1e-12));
	EXPECT_TRUE(FRotator(0, 0, 90).RotateVector(FVector(0, 1, 0)).Equals(FVector(0, 0, -1), 1e-12));

	for (const FRotator& R : {FRotator(30, 40, 50), FRotator(-75, 200, -10), FRotator(89.9, -120, 33)})
	{
		ExpectSameRotation(R.Quaternion(), FromAxes(R));
		// The forward axis is (cos p cos y, cos p sin y, sin p).
		EXPECT_TRUE(R.Quaternion().GetForwardVector().Equals(R.Vector(), 1e-12));
		// A direction holds no roll, so roll comes back as 0.
		EXPECT_TRUE(R.Vector().Rotation().Equals(FRotator(R.Pitch, R.Yaw, 0), 1e-9));
	}
}

TEST(FRotator, QuaternionRoundTrips)
{
	// The stated result: yaw 90 comes back as yaw 90.
	const FRotator Back = FRotator(0, 90, 0).Quaternion().Rotator();
	EXPECT_NEAR(Back.Pitch, 0.0, 1e-12);
	EXPECT_NEAR(Back.Yaw, 90.0, 1e-12);
	EXPECT_NEAR(Back.Roll, 0.0, 1e-12);

	// Pitch stays within 90 and yaw and roll within 180 either way, the range in which the same
	// angles can be expected back.
	const FRotator Regular[] = {
		FRotator(0, 0, 0), FRotator(10, 20, 30), FRotator(-45, -170, 120), FRotator(60, 179.5, -179.5),
		FRotator(89.9, 30, 20), FRotator(-89.9, -30, -20), FRotator(89.8, 0, 0),
	};
	for (const FRotator& R : Regular)
	{
		const FRotator Got = R.Quaternion().Rotator();
		EXPECT_TRUE(Got.Equals(R, 1e-7)) << R.ToString().ToStdString() << " -> " << Got.ToString().ToStdString();
	}
}

TEST(FRotator, PolesPinPitchAndKeepTheRotation)
{
	// Within the singular band yaw and roll are one freedom: the rotation
	// survives, the pitch comes back as exactly +-90.
	const FRotator Poles[] = {
		FRotator(90, 0, 0), FRotator(90, 30, 20), FRotator(-90, 30, 20), FRotator(89.9999, -60, 10),
		FRotator(-89.9999, 120, -45), FRotator(90, 170, -170),
	};
	for (const FRotator& R : Poles)
	{
		const FQuat Q = R.Quaternion();
		const FRotator Got = Q.Rotator();
		EXPECT_EQ(FMath::Abs(Got.Pitch), 90.0) << R.ToString().ToStdString();
		EXPECT_EQ(Got.Pitch > 0, R.Pitch > 0);
		// Pinning 89.9999 to 90 moves the pitch by 0.0001 degrees, about 1.7e-6 radians, so this
		// comparison needs a wider tolerance than the default.
		ExpectSameRotation(Got.Quaternion(), Q, 2e-6);
	}
	// Just outside the band the pitch is computed, not pinned.
	const FRotator Outside = FRotator(89.5, 10, 5).Quaternion().Rotator();
	EXPECT_NEAR(Outside.Pitch, 89.5, 1e-9);
}

TEST(FQuat, SlerpTakesTheShorterArcAndBlendsNearlyParallelLinearly)
{
	const FQuat A = FQuat::Identity;
	const FQuat B = FRotator(0, 90, 0).Quaternion();
	// The stated result: halfway between yaw 0 and yaw 90 is yaw 45.
	EXPECT_NEAR(FQuat::Slerp(A, B, 0.5).Rotator().Yaw, 45.0, 1e-9);

	// -B is the same rotation as B; the shorter arc gives the same halfway point.
	const FQuat ViaNegated = FQuat::Slerp_NotNormalized(A, -B, 0.5);
	ExpectSameRotation(ViaNegated, FQuat::Slerp_NotNormalized(A, B, 0.5));
	EXPECT_NEAR(ViaNegated.Rotator().Yaw, 45.0, 1e-9);
	// Unit inputs stay unit on the arc.
	EXPECT_NEAR(ViaNegated.Size(), 1.0, 1e-12);

	// |dot| >= 0.9999: the plain component blend, not renormalised.
	const FQuat C(FVector(0, 0, 1), 0.02);
	// The angle 0.02 puts cos(0.01), about 0.99995, in W, just above the limit.
	ASSERT_GE(A | C, 0.9999);
	const double Alpha = 0.3;
	const FQuat Lin = FQuat::Slerp_NotNormalized(A, C, Alpha);
	EXPECT_EQ(Lin, FQuat(A.X * (1 - Alpha) + C.X * Alpha, A.Y * (1 - Alpha) + C.Y * Alpha, A.Z * (1 - Alpha) + C.Z * Alpha,
	                     A.W * (1 - Alpha) + C.W * Alpha));
	// A straight line between two points of the unit sphere runs inside it, so the size drops
	// below 1.
	EXPECT_LT(Lin.Size(), 1.0);
	// The same with -C blends towards -(-C) = C.
	ExpectSameRotation(FQuat::Slerp_NotNormalized(A, -C, Alpha), Lin, 1e-15);

	// Just below 0.9999 the arc is followed and the size is kept.
	const FQuat D(FVector(0, 0, 1), 0.1);
	ASSERT_LT(A | D, 0.9999);
	const FQuat OnArc = FQuat::Slerp_NotNormalized(A, D, 0.5);
	EXPECT_NEAR(OnArc.Size(), 1.0, 1e-12);
	ExpectSameRotation(OnArc, FQuat(FVector(0, 0, 1), 0.05), 1e-12);
}

TEST(FQuat, ProductsRotateAndNormalise)
{
	const FQuat Yaw90 = FRotator(0, 90, 0).Quaternion();
	const FQuat Pitch90 = FRotator(90, 0, 0).Quaternion();
	// (A * B) applies B first.
	EXPECT_TRUE((Yaw90 * Pitch90).RotateVector(FVector(1, 0, 0)).Equals(FVector(0, 0, 1), 1e-12));
	// Above, pitch lifts +X to +Z and the yaw about Z leaves it there; here yaw turns it to +Y,
	// which the pitch about Y leaves alone.
	EXPECT_TRUE((Pitch90 * Yaw90).RotateVector(FVector(1, 0, 0)).Equals(FVector(0, 1, 0), 1e-12));
	EXPECT_TRUE(Yaw90.UnrotateVector(Yaw90.RotateVector(FVector(3, -4, 5))).Equals(FVector(3, -4, 5), 1e-12));
	EXPECT_NEAR(FQuat(1, 2, 3, 4).GetNormalized().Size(), 1.0, 1e-15);
	EXPECT_DOUBLE_EQ(FQuat(1, 2, 3, 4).SizeSquared(), 30.0);
	// A zero quaternion has no direction to normalise; the result is Identity, not a division by
	// zero.
	EXPECT_EQ(FQuat(0, 0, 0, 0).GetNormalized(), FQuat::Identity);
	const FQuat Turn = FQuat::FindBetweenNormals(FVector(1, 0, 0), FVector(-1, 0, 0));
	EXPECT_TRUE(Turn.RotateVector(FVector(1, 0, 0)).Equals(FVector(-1, 0, 0), 1e-12));
}

TEST(FMatrix, ProductInverseAndRotationMatchTheTransform)
{
	const FTransform T(FRotator(20, -35, 80), FVector(5, -6, 7), FVector(2, 2, 2));
	const FMatrix M = T.ToMatrixWithScale();
	const FVector P(1, 2, 3);
	EXPECT_TRUE(M.TransformPosition(P).XYZ().Equals(T.TransformPosition(P), 1e-12));
	EXPECT_TRUE((M * M.Inverse()).Equals(FMatrix::Identity, 1e-12));
	EXPECT_TRUE(M.InverseTransformPosition(M.TransformPosition(P).XYZ()).Equals(P, 1e-12));
	// A rotation has determinant 1, so the scale alone gives 2 * 2 * 2.
	EXPECT_NEAR(M.Determinant(), 8.0, 1e-12);
	// The third row is the sum of the first two, so no inverse exists and Identity is returned.
	EXPECT_EQ(FMatrix(FVector(1, 0, 0), FVector(0, 1, 0), FVector(1, 1, 0), FVector(0, 0, 0)).Inverse(), FMatrix::Identity);

	// Rows are the turned axes: the rotation comes back, including the half turns.
	for (const FRotator& R : {FRotator(20, -35, 80), FRotator(0, 180, 0), FRotator(0, 0, 180), FRotator(180, 0, 0), FRotator(-30, 170, 179)})
		ExpectSameRotation(FTransform(R).ToMatrixWithScale().ToQuat(), R.Quaternion(), 1e-12);

	// A * B applies A first, then B.
	const FMatrix Move = FTransform(FVector(10, 0, 0)).ToMatrixNoScale();
	const FMatrix Turn = FTransform(FRotator(0, 90, 0)).ToMatrixNoScale();
	// The origin moves to (10, 0, 0) and is then turned to (0, 10, 0). In the other order the turn
	// leaves it in place before the move.
	EXPECT_TRUE((Move * Turn).TransformPosition(FVector(0, 0, 0)).XYZ().Equals(FVector(0, 10, 0), 1e-12));
	EXPECT_TRUE((Turn * Move).TransformPosition(FVector(0, 0, 0)).XYZ().Equals(FVector(10, 0, 0), 1e-12));
}

TEST(FTransform, CompositionInverseAndRelative)
{
	// Both scales are uniform. Uneven scales mixed with rotation can produce shear, which a
	// rotation, translation and scale cannot express, so these equalities would not hold in
	// general.
	const FTransform A(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(1.5, 1.5, 1.5));
	const FTransform B(FRotator(-40, 5, 60), FVector(-4, 0, 9), FVector(0.5, 0.5, 0.5));
	const FVector P(7, -8, 9);
	EXPECT_TRUE((A * B).TransformPosition(P).Equals(B.TransformPosition(A.TransformPosition(P)), 1e-12));
	EXPECT_TRUE(A.Inverse().TransformPosition(A.TransformPosition(P)).Equals(P, 1e-12));
	EXPECT_TRUE(A.InverseTransformPosition(A.TransformPosition(P)).Equals(P, 1e-12));
	EXPECT_TRUE((A.GetRelativeTransform(B) * B).Equals(A, 1e-12));
	EXPECT_TRUE(FTransform::Identity.TransformPosition(P).Equals(P, 0.0));
}

TEST(FColor, LayoutAndConversions)
{
	const FColor C(1, 2, 3, 4);
	static_assert(sizeof(FColor) == 4);
	uint8 Bytes[4];
	// In memory the order is B, G, R, A although the constructor takes R, G, B, A; read as a
	// little-endian word that is 0xAARRGGBB.
	std::memcpy(Bytes, &C, 4);
	EXPECT_EQ(Bytes[0], 3);
	EXPECT_EQ(Bytes[1], 2);
	EXPECT_EQ(Bytes[2], 1);
	EXPECT_EQ(Bytes[3], 4);
	EXPECT_EQ(C.ToPackedARGB(), 0x04010203u);
	EXPECT_EQ(FColor(0x04010203u), C);
	EXPECT_EQ(FColor::Blue, FColor(0, 0, 255, 255));
	EXPECT_EQ(FColor::FromHex("#FF8000"), FColor(255, 128, 0, 255));
	EXPECT_EQ(FColor::FromHex("zz"), FColor(0, 0, 0, 255));

	const FLinearColor Orange(FColor(255, 128, 0, 51));
	EXPECT_FLOAT_EQ(Orange.R, 1.0f);
	// Colour channels are decoded from sRGB, so 128 becomes 0.216 and not 0.502; alpha is a plain
	// 51 / 255.
	EXPECT_NEAR(Orange.G, 0.2158605f, 1e-6);
	EXPECT_FLOAT_EQ(Orange.A, 0.2f);
	// Every 8-bit value survives decoding and encoding.
	for (int32 V = 0; V < 256; ++V)
	{
		const FColor In((uint8)V, (uint8)V, (uint8)V, (uint8)V);
		// Encoding with true undoes the sRGB decoding of the constructor; ReinterpretAsLinear does
		// not decode and pairs with false.
		EXPECT_EQ(FLinearColor(In).ToFColor(true), In) << V;
		EXPECT_EQ(In.ReinterpretAsLinear().ToFColor(false), In) << V;
	}
	// Out-of-range values end at 0 or 255, and 0.5 * 255 = 127.5 rounds to 128.
	EXPECT_EQ(FLinearColor(2.0f, -1.0f, 0.5f, 1.0f).ToFColor(false), FColor(255, 0, 128, 255));
	EXPECT_EQ(FLinearColor::White, FLinearColor(1, 1, 1, 1));
}

TEST(FIntRect, SizeAndOverlap)
{
	const FIntRect R(FIntPoint(10, 20), FIntPoint(110, 70));
	EXPECT_EQ(R.Width(), 100);
	EXPECT_EQ(R.Height(), 50);
	EXPECT_EQ(R.Size(), FIntPoint(100, 50));
	EXPECT_TRUE(R.Contains(FIntPoint(10, 20)));
	// The minimum corner is inside and the maximum is outside, so rectangles that share an edge do
	// not intersect.
	EXPECT_FALSE(R.Contains(FIntPoint(110, 20)));
	FIntRect Overlap;
	EXPECT_TRUE(R.Intersect(FIntRect(100, 0, 200, 30), &Overlap));
	EXPECT_EQ(Overlap, FIntRect(100, 20, 110, 30));
	EXPECT_FALSE(R.Intersect(FIntRect(110, 20, 120, 30), &Overlap));
	// The minimum is rounded down and the maximum up, so the result covers the whole area: -3 / 8
	// gives -1, 9 / 8 gives 2 and 17 / 8 gives 3.
	EXPECT_EQ(FIntRect::DivideAndRoundUp(FIntRect(-3, 0, 9, 17), 8), FIntRect(-1, 0, 2, 3));
	EXPECT_EQ(FIntPoint::DivideAndRoundUp(FIntPoint(1920, 1081), 8), FIntPoint(240, 136));
	EXPECT_EQ(FIntVector(2, 3, 4).Size(), 24);
	EXPECT_EQ(FVector2D(FIntPoint(3, -4)), FVector2D(3, -4));
}

TEST(FVector, ProductsAndNormals)
{
	const FVector A(1, 2, 3), B(-4, 5, 0.5);
	EXPECT_DOUBLE_EQ(A | B, 7.5);
	EXPECT_EQ(A ^ B, FVector(2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4));
	EXPECT_DOUBLE_EQ(FVector(3, 4, 0).Size(), 5.0);
	// Too short to normalise, so the zero vector comes back instead of a unit one.
	EXPECT_EQ(FVector(0, 0, 1e-5).GetSafeNormal(), FVector::ZeroVector);
	EXPECT_TRUE(FVector(0, 3, 4).GetSafeNormal().Equals(FVector(0, 0.6, 0.8), 1e-15));
	EXPECT_EQ(FVector3f(FVector(0.1, 0.2, 0.3)), FVector3f(0.1f, 0.2f, 0.3f));
	EXPECT_EQ(2.0 * A, FVector(2, 4, 6));
	EXPECT_EQ(FVector4(A, 7).XYZ(), A);
}
