/*
 * Draws the background over the whole rectangle, then the fill on top, so order matters.
 */
#include "Widgets/Notifications/SProgressBar.h"
#include <algorithm>
#include <cmath>

void SProgressBar::OnPaint(const FWidgetPaintContext& Context) const
{
	const FSlateRect& R = Context.AllottedRect;
	Context.OutDrawElements.AddBox(R.GetTopLeft(), R.GetSize(), BackgroundColor);
	float Fraction = Percent.Get();
	// A bound source can hold anything; NaN draws as empty.
	Fraction = std::isnan(Fraction) ? 0.0f : std::clamp(Fraction, 0.0f, 1.0f);
	if (Fraction <= 0.0f) return;
	const FVector2D Size = R.GetSize();
	// A fraction of 0.25 in a bar 200 wide gives a fill 50 wide, at full height.
	Context.OutDrawElements.AddBox(R.GetTopLeft(), FVector2D(Size.X * Fraction, Size.Y), FillColorAndOpacity.Get());
}
