/*
 * Grows, intersects, clips and scales integer rectangles by working on the Min and Max corners
 * component by component.
 */
#include "Math/IntRect.h"
#include "Containers/String.h"

void FIntRect::Include(FIntPoint P)
{
	Min = FIntPoint::ComponentMin(Min, P);
	Max = FIntPoint::ComponentMax(Max, P);
}

bool FIntRect::Intersect(const FIntRect& Other, FIntRect* OutOverlap) const
{
	const FIntRect Overlap(FIntPoint::ComponentMax(Min, Other.Min), FIntPoint::ComponentMin(Max, Other.Max));
	const bool bMeet = !Overlap.IsEmpty();
	if (OutOverlap) *OutOverlap = bMeet ? Overlap : FIntRect();
	return bMeet;
}

// A rectangle wholly outside Bounds collapses onto its edge: 0..10 clipped to 20..30 becomes
// 20..20, since Max may not fall below Min.
void FIntRect::Clip(const FIntRect& Bounds)
{
	Min = FIntPoint::ComponentMin(FIntPoint::ComponentMax(Min, Bounds.Min), Bounds.Max);
	Max = FIntPoint::ComponentMax(FIntPoint::ComponentMin(Max, Bounds.Max), Min);
}

// Needs a positive Divisor. Rounding goes outward: with 4, -5..5 becomes -2..2.
FIntRect FIntRect::DivideAndRoundUp(FIntRect R, int32 Divisor)
{
	auto FloorDiv = [Divisor](int32 V) { return V >= 0 ? V / Divisor : -((-V + Divisor - 1) / Divisor); };
	auto CeilDiv = [Divisor](int32 V) { return V >= 0 ? (V + Divisor - 1) / Divisor : -(-V / Divisor); };
	return FIntRect(FloorDiv(R.Min.X), FloorDiv(R.Min.Y), CeilDiv(R.Max.X), CeilDiv(R.Max.Y));
}

FString FIntRect::ToString() const
{
	return FString::Printf("Min=(%s) Max=(%s)", *Min.ToString(), *Max.ToString());
}
