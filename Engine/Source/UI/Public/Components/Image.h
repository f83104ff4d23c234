/*
 * Adds a single colour to the base widget, opaque white by default, and overrides the steps that
 * read a layout element, build the Slate widget and push values to it.
 */
#pragma once
#include "Components/Widget.h"

// A solid rectangle of one colour.
UCLASS()
class UImage : public UWidget
{
	DECLARE_UCLASS(UImage, UWidget)
public:
	UImage() = default;

	void SetColorAndOpacity(const FLinearColor& InColor);
	const FLinearColor& GetColorAndOpacity() const { return ColorAndOpacity; }

	bool InitializeFromElement(const FUserWidgetElement& Element, UObject* Source, FString& OutError) override;
	void SynchronizeProperties() override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	FLinearColor ColorAndOpacity = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
};
