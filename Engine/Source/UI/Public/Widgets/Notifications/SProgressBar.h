/*
 * Holds the percent and fill colour as attributes that can follow a source, and the background as
 * a plain colour that cannot. Values are stored as given and limited only when painted.
 */
#pragma once
#include "Misc/Attribute.h"
#include "Widgets/SPaintableWidget.h"

// A bar filled from the left by its percent (0 to 1, clamped) over a
// background box.
class SProgressBar : public SPaintableWidget
{
public:
	void SetPercent(TAttribute<float> InPercent) { Percent = std::move(InPercent); }
	// Not clamped: a source of 1.5 returns 1.5 here, although the bar draws full.
	float GetPercent() const { return Percent.Get(); }
	void SetFillColorAndOpacity(TAttribute<FLinearColor> InColor) { FillColorAndOpacity = std::move(InColor); }
	void SetBackgroundColor(const FLinearColor& InColor) { BackgroundColor = InColor; }

	FString GetTypeAsString() const override { return "SProgressBar"; }

protected:
	void OnPaint(const FWidgetPaintContext& Context) const override;

private:
	TAttribute<float> Percent = 0.0f;
	TAttribute<FLinearColor> FillColorAndOpacity = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.5f);
};
