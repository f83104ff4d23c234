/*
 * Filters in two stages: PaintWidget passes over widgets of other kinds, then Paint passes over
 * hidden ones.
 */
#include "Widgets/SPaintableWidget.h"

void SPaintableWidget::Paint(const FWidgetPaintContext& Context) const
{
	if (IsVisible()) OnPaint(Context);
}

void SPaintableWidget::PaintWidget(const SWidget& Widget, const FWidgetPaintContext& Context)
{
	if (const SPaintableWidget* Paintable = dynamic_cast<const SPaintableWidget*>(&Widget)) Paintable->Paint(Context);
}
