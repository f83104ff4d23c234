#pragma once
#include "UObject/GCObject.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "Widgets/SPaintableWidget.h"

class UUserWidget;

// The Slate widget of a user widget: paints the widget's layout and points
// back at its owner, so that whoever drops it from a viewport can tell the
// user widget. While anyone besides the user widget holds it (a viewport,
// a game instance), it keeps the user widget from being collected.
class SObjectWidget : public SPaintableWidget, public FGCObject
{
public:
	SObjectWidget(UUserWidget* InWidgetObject, TSharedRef<SWidget> InContent);

	UUserWidget* GetWidgetObject() const { return WidgetObject.Get(); }
	const TSharedRef<SWidget>& GetContent() const { return Content; }
	void ResetWidgetObject() { WidgetObject.Reset(); }

	// The user widget's class name.
	FString GetTypeAsString() const override;
	// The user widget runs its native destruction step; without one, false.
	bool HandleLevelChange() override;

	void AddReferencedObjects(FReferenceCollector& Collector) override;
	FString GetReferencerName() const override { return "SObjectWidget"; }

protected:
	void OnPaint(const FWidgetPaintContext& Context) const override;

private:
	TWeakObjectPtr<UUserWidget> WidgetObject;
	TSharedRef<SWidget> Content;
};
