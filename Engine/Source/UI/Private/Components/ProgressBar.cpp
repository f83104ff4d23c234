/*
 * Holds a bar's fill and colours and pushes them to Slate. The fill is either the fixed Percent or
 * a bound getter, and the getter wins while it is set.
 */
#include "Components/ProgressBar.h"
#include "Blueprint/UserWidgetElement.h"
#include "Blueprint/WidgetBinding.h"
#include "Widgets/Notifications/SProgressBar.h"

IMPLEMENT_UCLASS(UProgressBar, "/Script/UMG", CLASS_None, nullptr)
{
	BF_PROPERTY(Percent, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(FillColorAndOpacity, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(BackgroundColor, CPF_Edit | CPF_BlueprintVisible);
	BF_FUNCTION(SetPercent, FUNC_BlueprintCallable, "InPercent");
	BF_FUNCTION(GetPercent, FUNC_BlueprintCallable | FUNC_BlueprintPure);
	BF_FUNCTION(SetFillColorAndOpacity, FUNC_BlueprintCallable, "InColorAndOpacity");
}

TSharedRef<SWidget> UProgressBar::RebuildWidget() { return MakeShared<SProgressBar>(); }

void UProgressBar::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	SProgressBar* Slate = static_cast<SProgressBar*>(GetCachedWidget().Get());
	if (!Slate) return;
	// An empty getter selects the stored number; otherwise Slate receives the function itself and
	// can ask for the current value.
	Slate->SetPercent(PercentGetter ? TAttribute<float>::Create(PercentGetter) : TAttribute<float>(Percent));
	Slate->SetFillColorAndOpacity(FillColorAndOpacity);
	Slate->SetBackgroundColor(BackgroundColor);
}

void UProgressBar::SetPercent(float InPercent)
{
	Percent = InPercent;
	// Without this the old binding would still win in SynchronizeProperties and hide the new
	// number.
	PercentGetter = nullptr;
	SynchronizeProperties();
}

void UProgressBar::SetFillColorAndOpacity(const FLinearColor& InColor)
{
	FillColorAndOpacity = InColor;
	SynchronizeProperties();
}

// Percent is left untouched, so binding an empty function brings the stored number back.
void UProgressBar::BindPercent(std::function<float()> Getter)
{
	PercentGetter = std::move(Getter);
	SynchronizeProperties();
}

bool UProgressBar::InitializeFromElement(const FUserWidgetElement& Element, UObject* Source, FString& OutError)
{
	Super::InitializeFromElement(Element, Source, OutError);
	Percent = Element.Percent;
	FillColorAndOpacity = Element.Color;
	BackgroundColor = Element.BackgroundColor;
	if (Element.Binding.IsNone()) return true;
	// MakeFloatGetter leaves the getter alone on failure, so the bar falls back on the Percent
	// copied above.
	return WidgetBinding::MakeFloatGetter(Source, Element.Binding, PercentGetter, OutError);
}
