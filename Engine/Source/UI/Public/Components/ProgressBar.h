#pragma once
#include "Components/Widget.h"
#include <functional>

// A bar filled by a percent from 0 to 1; the percent can follow a numeric
// property of the user widget.
UCLASS()
class UProgressBar : public UWidget
{
	DECLARE_UCLASS(UProgressBar, UWidget)
public:
	UProgressBar() = default;

	void SetPercent(float InPercent);
	// The literal percent (a bound bar shows its source instead).
	float GetPercent() const { return Percent; }
	void SetFillColorAndOpacity(const FLinearColor& InColor);
	void BindPercent(std::function<float()> Getter);

	bool InitializeFromElement(const FUserWidgetElement& Element, UObject* Source, FString& OutError) override;
	void SynchronizeProperties() override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	float Percent = 0.0f;
	FLinearColor FillColorAndOpacity = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.5f);

private:
	std::function<float()> PercentGetter;
};
