/*
 * Makes the viewport's size the root rectangle and paints each content widget into it. Nothing is
 * sorted here, so the viewport's own order decides which widget is on top.
 */
#include "Slate/ViewportWidgetPainter.h"
#include "Engine/GameViewportClient.h"
#include "Widgets/SPaintableWidget.h"

void FViewportWidgetPainter::Paint(const UGameViewportClient& Viewport, FSlateWindowElementList& OutDrawElements)
{
	const FIntPoint Size = Viewport.GetViewportSize();
	const FWidgetPaintContext Context(OutDrawElements, FSlateRect(0.0f, 0.0f, (float)Size.X, (float)Size.Y));
	for (const UGameViewportClient::FViewportContent& Content : Viewport.GetViewportContent())
		SPaintableWidget::PaintWidget(*Content.Widget, Context);
}
