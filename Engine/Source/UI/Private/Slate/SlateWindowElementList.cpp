/*
 * Appends boxes and text runs through AddElement, which fills the fields both kinds share; AddText
 * then adds its own.
 */
#include "Rendering/SlateWindowElementList.h"

FSlateDrawElement& FSlateWindowElementList::AddElement(FSlateDrawElement::EElementType Type, FVector2D Position, FVector2D Size,
                                                       const FLinearColor& Tint)
{
	// The reference points into the array, so use it before the next element is added.
	FSlateDrawElement& E = Elements.AddDefaulted_GetRef();
	E.ElementType = Type;
	// The index of the new element: 0 for the first, 2 for the third.
	E.LayerId = Elements.Num() - 1;
	E.Position = Position;
	E.Size = Size;
	E.Tint = Tint;
	return E;
}

void FSlateWindowElementList::AddBox(FVector2D Position, FVector2D Size, const FLinearColor& Tint)
{
	AddElement(FSlateDrawElement::EElementType::Box, Position, Size, Tint);
}

void FSlateWindowElementList::AddText(FVector2D Position, FVector2D Size, const FString& Text, float FontSize, const FLinearColor& Tint)
{
	FSlateDrawElement& E = AddElement(FSlateDrawElement::EElementType::Text, Position, Size, Tint);
	E.Text = Text;
	E.FontSize = FontSize;
}
