#pragma once
#include "Layout/SlateRect.h"
#include "Rendering/SlateWindowElementList.h"

// What a widget paints into: the frame's element list and the rectangle its
// parent gave it.
struct FWidgetPaintContext
{
	FWidgetPaintContext(FSlateWindowElementList& InElements, const FSlateRect& InAllottedRect)
		: OutDrawElements(InElements), AllottedRect(InAllottedRect) {}

	FWidgetPaintContext ForChild(const FSlateRect& ChildRect) const { return FWidgetPaintContext(OutDrawElements, ChildRect); }

	FSlateWindowElementList& OutDrawElements;
	FSlateRect AllottedRect;
};
