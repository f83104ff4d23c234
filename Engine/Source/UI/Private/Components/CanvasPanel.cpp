/*
 * Keeps a Slate canvas in step with the panel's children. RebuildWidget makes a slot for each
 * child already present, and the hooks mirror later changes. Until a canvas exists the hooks do
 * nothing, because the rebuild reads the whole list anyway.
 */
#include "Components/CanvasPanel.h"
#include "Widgets/SConstraintCanvas.h"

IMPLEMENT_UCLASS(UCanvasPanel, "/Script/UMG", CLASS_None, nullptr) {}

TSharedRef<SWidget> UCanvasPanel::RebuildWidget()
{
	TSharedRef<SConstraintCanvas> Canvas = MakeShared<SConstraintCanvas>();
	for (UWidget* Child : Children)
		if (Child) Canvas->AddSlot(Child->TakeWidget(), Child->GetAnchors(), Child->GetPosition(), Child->GetSize());
	return Canvas;
}

SConstraintCanvas* UCanvasPanel::GetCanvas() const
{
	// Only RebuildWidget above makes this widget's Slate side.
	return static_cast<SConstraintCanvas*>(GetCachedWidget().Get());
}

void UCanvasPanel::OnChildAdded(UWidget* Child)
{
	if (SConstraintCanvas* Canvas = GetCanvas()) Canvas->AddSlot(Child->TakeWidget(), Child->GetAnchors(), Child->GetPosition(), Child->GetSize());
}

// A child without a cached Slate widget has no slot to remove, and taking its widget here would
// build one for nothing.
void UCanvasPanel::OnChildRemoved(UWidget* Child)
{
	SConstraintCanvas* Canvas = GetCanvas();
	if (Canvas && Child->GetCachedWidget()) Canvas->RemoveSlot(Child->GetCachedWidget().ToSharedRef());
}

void UCanvasPanel::OnChildLayoutChanged(UWidget* Child)
{
	SConstraintCanvas* Canvas = GetCanvas();
	if (Canvas && Child->GetCachedWidget())
		Canvas->SetSlotLayout(Child->GetCachedWidget().ToSharedRef(), Child->GetAnchors(), Child->GetPosition(), Child->GetSize());
}
