#pragma once
#include "Rendering/SlateWindowElementList.h"

class UGameViewportClient;

// Paints a viewport's widgets, lowest z-order first, each over the whole
// viewport, into one draw list for the renderer.
class FViewportWidgetPainter
{
public:
	static void Paint(const UGameViewportClient& Viewport, FSlateWindowElementList& OutDrawElements);
};
