/*
 * Keeps slots found by widget identity and turns each into a rectangle at paint time. No rectangle
 * is cached, so a changed slot shows at the next paint.
 */
#include "Widgets/SConstraintCanvas.h"

void SConstraintCanvas::AddSlot(TSharedRef<SWidget> Widget, const FAnchors& Anchors, FVector2D Position, FVector2D Size)
{
	// Keeps one slot per widget: adding it again moves it to the end, on top. It must run before
	// Widget is moved from.
	RemoveSlot(Widget);
	Slots.Add(FSlot{std::move(Widget), Anchors, Position, Size});
}

bool SConstraintCanvas::SetSlotLayout(const TSharedRef<SWidget>& Widget, const FAnchors& Anchors, FVector2D Position, FVector2D Size)
{
	for (FSlot& Slot : Slots)
		if (Slot.Widget == Widget)
		{
			Slot.Anchors = Anchors;
			Slot.Position = Position;
			Slot.Size = Size;
			return true;
		}
	return false;
}

bool SConstraintCanvas::RemoveSlot(const TSharedRef<SWidget>& Widget)
{
	return Slots.RemoveAll([&Widget](const FSlot& Slot) { return Slot.Widget == Widget; }) > 0;
}

FSlateRect SConstraintCanvas::ArrangeChild(const FSlateRect& Parent, const FAnchors& Anchors, FVector2D Position, FVector2D Size)
{
	const FVector2D Origin = Parent.GetTopLeft();
	const FVector2D Span = Parent.GetSize();
	// In a parent from 0 to 800, anchors 0.5/0.5, position -50 and size 100 give 350 to 450;
	// anchors 0/1, position 10 and size -20 give 10 to 790.
	const FVector2D Min = Origin + Span * Anchors.Minimum + Position;
	const FVector2D Max = Origin + Span * Anchors.Maximum + Position + Size;
	return FSlateRect((float)Min.X, (float)Min.Y, (float)Max.X, (float)Max.Y);
}

void SConstraintCanvas::OnPaint(const FWidgetPaintContext& Context) const
{
	for (const FSlot& Slot : Slots)
		PaintWidget(*Slot.Widget, Context.ForChild(ArrangeChild(Context.AllottedRect, Slot.Anchors, Slot.Position, Slot.Size)));
}
