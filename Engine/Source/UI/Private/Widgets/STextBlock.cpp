/*
 * Emits one text element, or none for an empty text.
 */
#include "Widgets/Text/STextBlock.h"

void STextBlock::OnPaint(const FWidgetPaintContext& Context) const
{
	// Read once, so the test and the draw use the same string.
	const FString Value = Text.Get();
	if (Value.IsEmpty()) return;
	Context.OutDrawElements.AddText(Context.AllottedRect.GetTopLeft(), Context.AllottedRect.GetSize(), Value, FontSize, ColorAndOpacity.Get());
}
