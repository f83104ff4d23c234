/*
 * Shows one flat colour. The value lives in the UImage and is pushed to the Slate image when there
 * is one, so it can be set before or after that exists.
 */
#include "Components/Image.h"
#include "Blueprint/UserWidgetElement.h"
#include "Widgets/Images/SImage.h"

IMPLEMENT_UCLASS(UImage, "/Script/UMG", CLASS_None, nullptr)
{
	BF_PROPERTY(ColorAndOpacity, CPF_Edit | CPF_BlueprintVisible);
	BF_FUNCTION(SetColorAndOpacity, FUNC_BlueprintCallable, "InColorAndOpacity");
}

TSharedRef<SWidget> UImage::RebuildWidget() { return MakeShared<SImage>(); }

void UImage::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (SImage* Slate = static_cast<SImage*>(GetCachedWidget().Get())) Slate->SetColorAndOpacity(ColorAndOpacity);
}

void UImage::SetColorAndOpacity(const FLinearColor& InColor)
{
	ColorAndOpacity = InColor;
	SynchronizeProperties();
}

bool UImage::InitializeFromElement(const FUserWidgetElement& Element, UObject* Source, FString& OutError)
{
	Super::InitializeFromElement(Element, Source, OutError);
	// Copied before the binding is looked at, so an image with a refused binding still gets its
	// colour.
	ColorAndOpacity = Element.Color;
	if (Element.Binding.IsNone()) return true;
	OutError = "an image has no value to bind";
	return false;
}
