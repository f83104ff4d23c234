#include "Slate/SObjectWidget.h"
#include "Blueprint/UserWidget.h"

SObjectWidget::SObjectWidget(UUserWidget* InWidgetObject, TSharedRef<SWidget> InContent) : WidgetObject(InWidgetObject), Content(std::move(InContent)) {}

FString SObjectWidget::GetTypeAsString() const
{
	const UUserWidget* W = WidgetObject.Get();
	return W ? W->GetClass()->GetName() : FString("SObjectWidget");
}

bool SObjectWidget::HandleLevelChange()
{
	UUserWidget* Widget = WidgetObject.Get();
	if (!Widget) return false;
	Widget->NativeDestruct();
	return true;
}

void SObjectWidget::AddReferencedObjects(FReferenceCollector& Collector)
{
	// The user widget holds one reference itself; any other holder (a
	// viewport, a game instance's member) keeps the widget alive.
	if (weak_from_this().use_count() <= 1) return;
	if (UUserWidget* W = WidgetObject.Get())
	{
		Collector.AddReferencedObject(W);
		if (!W) WidgetObject.Reset();
	}
}

void SObjectWidget::OnPaint(const FWidgetPaintContext& Context) const { PaintWidget(*Content, Context); }
