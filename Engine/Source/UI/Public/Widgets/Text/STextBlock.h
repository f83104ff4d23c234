/*
 * Holds the text and its colour as attributes, resolved at each read, while the font size is a
 * plain number that changes only through its setter.
 */
#pragma once
#include "Misc/Attribute.h"
#include "Widgets/SPaintableWidget.h"

// One run of text at the top-left corner of its rectangle.
class STextBlock : public SPaintableWidget
{
public:
	// Replaces the whole attribute, so a literal text also ends an earlier binding.
	void SetText(TAttribute<FString> InText) { Text = std::move(InText); }
	FString GetText() const { return Text.Get(); }
	void SetColorAndOpacity(TAttribute<FLinearColor> InColor) { ColorAndOpacity = std::move(InColor); }
	void SetFontSize(float InFontSize) { FontSize = InFontSize; }
	float GetFontSize() const { return FontSize; }

	FString GetTypeAsString() const override { return "STextBlock"; }

protected:
	void OnPaint(const FWidgetPaintContext& Context) const override;

private:
	// Starts as an unbound empty string, which paints nothing.
	TAttribute<FString> Text;
	TAttribute<FLinearColor> ColorAndOpacity = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	float FontSize = 24.0f;
};
