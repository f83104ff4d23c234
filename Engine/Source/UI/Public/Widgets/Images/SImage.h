/*
 * Holds the colour as an attribute, so a fixed colour and a bound getter use the same setter and
 * are resolved at each read.
 */
#pragma once
#include "Misc/Attribute.h"
#include "Widgets/SPaintableWidget.h"

// A solid rectangle filling its rectangle.
class SImage : public SPaintableWidget
{
public:
	void SetColorAndOpacity(TAttribute<FLinearColor> InColor) { ColorAndOpacity = std::move(InColor); }
	// Returns by value because a bound getter makes a new colour at each call.
	FLinearColor GetColorAndOpacity() const { return ColorAndOpacity.Get(); }

	FString GetTypeAsString() const override { return "SImage"; }

protected:
	void OnPaint(const FWidgetPaintContext& Context) const override;

private:
	TAttribute<FLinearColor> ColorAndOpacity = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
};
