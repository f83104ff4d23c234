#pragma once
#include "Rendering/SlateDrawElement.h"
#include "Containers/Array.h"

// The draw elements of one frame's widgets in paint order; each element
// takes the next layer, so later ones draw on top.
class FSlateWindowElementList
{
public:
	void AddBox(FVector2D Position, FVector2D Size, const FLinearColor& Tint);
	void AddText(FVector2D Position, FVector2D Size, const FString& Text, float FontSize, const FLinearColor& Tint);

	const TArray<FSlateDrawElement>& GetDrawElements() const { return Elements; }
	int32 Num() const { return Elements.Num(); }
	void Reset() { Elements.Reset(); }

private:
	FSlateDrawElement& AddElement(FSlateDrawElement::EElementType Type, FVector2D Position, FVector2D Size, const FLinearColor& Tint);

	TArray<FSlateDrawElement> Elements;
};
