#pragma once
#include "Components/Widget.h"
#include <functional>

class STextBlock;

// A run of text; its text can follow a property of the user widget.
UCLASS()
class UTextBlock : public UWidget
{
	DECLARE_UCLASS(UTextBlock, UWidget)
public:
	UTextBlock() = default;

	void SetText(const FString& InText);
	// The literal text (a bound text shows its source instead).
	const FString& GetText() const { return Text; }
	void SetColorAndOpacity(const FLinearColor& InColor);
	void SetFontSize(float InFontSize);
	void BindText(std::function<FString()> Getter);

	bool InitializeFromElement(const FUserWidgetElement& Element, UObject* Source, FString& OutError) override;
	void SynchronizeProperties() override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	FString Text;
	FLinearColor ColorAndOpacity = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	float FontSize = 24.0f;

private:
	std::function<FString()> TextGetter;
};
