#pragma once
#include "Layout/Anchors.h"
#include "Widgets/SPaintableWidget.h"

// A panel that places each child by its anchors in the canvas, an offset
// from the anchor point and a size added to the anchored span. Children paint
// in the order added.
class SConstraintCanvas : public SPaintableWidget
{
public:
	struct FSlot
	{
		TSharedRef<SWidget> Widget;
		FAnchors Anchors;
		FVector2D Position = FVector2D(0.0, 0.0);
		FVector2D Size = FVector2D(0.0, 0.0);
	};

	void AddSlot(TSharedRef<SWidget> Widget, const FAnchors& Anchors, FVector2D Position, FVector2D Size);
	// Moves the slot of Widget; false when Widget is not a child.
	bool SetSlotLayout(const TSharedRef<SWidget>& Widget, const FAnchors& Anchors, FVector2D Position, FVector2D Size);
	bool RemoveSlot(const TSharedRef<SWidget>& Widget);
	void ClearChildren() { Slots.Empty(); }
	const TArray<FSlot>& GetSlots() const { return Slots; }

	// The rectangle of a child in Parent: from Minimum anchor + Position to Maximum anchor + Position + Size.
	static FSlateRect ArrangeChild(const FSlateRect& Parent, const FAnchors& Anchors, FVector2D Position, FVector2D Size);

	FString GetTypeAsString() const override { return "SConstraintCanvas"; }

protected:
	void OnPaint(const FWidgetPaintContext& Context) const override;

private:
	TArray<FSlot> Slots;
};
