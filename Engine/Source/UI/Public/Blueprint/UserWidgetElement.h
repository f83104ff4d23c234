#pragma once
#include "CoreMinimal.h"
#include "Components/SlateWrapperTypes.h"
#include "Layout/Anchors.h"
#include "Math/LinearColor.h"
#include "UObject/Reflection.h"

// One entry of a user widget's layout, as content writes it: the widget
// class ("TextBlock", "Image", "ProgressBar" or a class path), its name, its
// place in the root canvas and its values. Binding names a property (or a
// content variable) of the user widget that the text or percent follows.
struct FUserWidgetElement
{
	DECLARE_USTRUCT_ROOT(FUserWidgetElement)

	FName Type;
	FName Name;
	FAnchors Anchors;
	FVector2D Position = FVector2D(0.0, 0.0);
	FVector2D Size = FVector2D(100.0, 30.0);
	ESlateVisibility Visibility = ESlateVisibility::Visible;
	// Text colour, image colour or bar fill.
	FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	// The bar's background.
	FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.5f);
	FString Text;
	float Percent = 0.0f;
	float FontSize = 24.0f;
	FName Binding;
};
