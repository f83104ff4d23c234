/*
 * Stores four edges and derives the corner and size from them, so the constructor takes edges and
 * not a width and height.
 */
#pragma once
#include "CoreMinimal.h"
#include "Math/Vector2D.h"

// An axis-aligned rectangle in viewport pixels, top-left origin.
struct FSlateRect
{
	float Left = 0.0f;
	float Top = 0.0f;
	float Right = 0.0f;
	float Bottom = 0.0f;

	FSlateRect() = default;
	FSlateRect(float InLeft, float InTop, float InRight, float InBottom) : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom) {}

	FVector2D GetTopLeft() const { return FVector2D(Left, Top); }
	// The edges are not ordered: Left 10 and Right 4 give a width of -6.
	FVector2D GetSize() const { return FVector2D(Right - Left, Bottom - Top); }
	bool operator==(const FSlateRect& O) const = default;
};
