/*
 * Paints one box over the allotted rectangle, resolving the colour at paint time.
 */
#include "Widgets/Images/SImage.h"

void SImage::OnPaint(const FWidgetPaintContext& Context) const
{
	Context.OutDrawElements.AddBox(Context.AllottedRect.GetTopLeft(), Context.AllottedRect.GetSize(), ColorAndOpacity.Get());
}
