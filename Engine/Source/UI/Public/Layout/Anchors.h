#pragma once
#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "UObject/Reflection.h"

// Where a widget hangs in its parent, as fractions of the parent's size:
// equal minimum and maximum pin a point, different ones stretch.
struct FAnchors
{
	DECLARE_USTRUCT_ROOT(FAnchors)

	FVector2D Minimum = FVector2D(0.0, 0.0);
	FVector2D Maximum = FVector2D(0.0, 0.0);

	FAnchors() = default;
	FAnchors(float X, float Y) : Minimum(X, Y), Maximum(X, Y) {}
	FAnchors(float MinX, float MinY, float MaxX, float MaxY) : Minimum(MinX, MinY), Maximum(MaxX, MaxY) {}
	bool operator==(const FAnchors& O) const = default;
};
