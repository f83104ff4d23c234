#pragma once
#include "CoreMinimal.h"
#include "Math/LinearColor.h"
#include "Math/Vector2D.h"

// One thing for the renderer to draw over the scene: a solid box, or a run of
// text whose top-left corner is at Position. Positions and sizes are in
// viewport pixels; LayerId orders elements (higher on top).
struct FSlateDrawElement
{
	enum class EElementType : uint8
	{
		Box,
		Text
	};

	EElementType ElementType = EElementType::Box;
	int32 LayerId = 0;
	FVector2D Position = FVector2D(0.0, 0.0);
	FVector2D Size = FVector2D(0.0, 0.0);
	FLinearColor Tint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	FString Text;
	float FontSize = 0.0f;
};
