#pragma once
#include "Widgets/SWidget.h"
#include "Widgets/WidgetPaintContext.h"

// The base of the layer's Slate widgets: each paints itself into the frame's
// draw list within the rectangle its parent gives it.
class SPaintableWidget : public SWidget
{
public:
	// Paints unless hidden.
	void Paint(const FWidgetPaintContext& Context) const;
	// Paints any widget: ours paint, other widgets have nothing to draw.
	static void PaintWidget(const SWidget& Widget, const FWidgetPaintContext& Context);

protected:
	virtual void OnPaint(const FWidgetPaintContext& Context) const = 0;
};
