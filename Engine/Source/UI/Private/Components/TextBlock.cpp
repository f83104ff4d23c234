/*
 * Holds a label's text, colour and size and pushes them to Slate. The text is either the stored
 * string or a bound getter, and the getter wins while it is set.
 */
#include "Components/TextBlock.h"
#include "Blueprint/UserWidgetElement.h"
#include "Blueprint/WidgetBinding.h"
#include "Widgets/Text/STextBlock.h"

IMPLEMENT_UCLASS(UTextBlock, "/Script/UMG", CLASS_None, nullptr)
{
	BF_PROPERTY(Text, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(ColorAndOpacity, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(FontSize, CPF_Edit | CPF_BlueprintVisible);
	BF_FUNCTION(SetText, FUNC_BlueprintCallable, "InText");
	BF_FUNCTION(GetText, FUNC_BlueprintCallable | FUNC_BlueprintPure);
	BF_FUNCTION(SetColorAndOpacity, FUNC_BlueprintCallable, "InColorAndOpacity");
	BF_FUNCTION(SetFontSize, FUNC_BlueprintCallable, "InFontSize");
}

TSharedRef<SWidget> UTextBlock::RebuildWidget() { return MakeShared<STextBlock>(); }

void UTextBlock::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	STextBlock* Slate = static_cast<STextBlock*>(GetCachedWidget().Get());
	// Before the Slate widget is built there is nothing to update; the setters have still stored
	// their values.
	if (!Slate) return;
	Slate->SetText(TextGetter ? TAttribute<FString>::Create(TextGetter) : TAttribute<FString>(Text));
	Slate->SetColorAndOpacity(ColorAndOpacity);
	Slate->SetFontSize(FontSize);
}

void UTextBlock::SetText(const FString& InText)
{
	Text = InText;
	// Drops the binding, which would otherwise override the string just stored.
	TextGetter = nullptr;
	SynchronizeProperties();
}

void UTextBlock::SetColorAndOpacity(const FLinearColor& InColor)
{
	ColorAndOpacity = InColor;
	SynchronizeProperties();
}

void UTextBlock::SetFontSize(float InFontSize)
{
	FontSize = InFontSize;
	SynchronizeProperties();
}

// The stored Text is kept, so an empty function here returns the label to it.
void UTextBlock::BindText(std::function<FString()> Getter)
{
	TextGetter = std::move(Getter);
	SynchronizeProperties();
}

bool UTextBlock::InitializeFromElement(const FUserWidgetElement& Element, UObject* Source, FString& OutError)
{
	Super::InitializeFromElement(Element, Source, OutError);
	Text = Element.Text;
	ColorAndOpacity = Element.Color;
	FontSize = Element.FontSize;
	if (Element.Binding.IsNone()) return true;
	// Source is the user widget that owns the element. If the name is not found, TextGetter stays
	// as it was and the label keeps the Text copied above.
	return WidgetBinding::MakeTextGetter(Source, Element.Binding, TextGetter, OutError);
}
