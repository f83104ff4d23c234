/*
 * Keeps each child's Parent and the panel's Children list in agreement, then tells the subclass
 * through a hook, which therefore sees the finished change.
 */
#include "Components/PanelWidget.h"

IMPLEMENT_UCLASS(UPanelWidget, "/Script/UMG", CLASS_Abstract, nullptr)
{
	BF_PROPERTY(Children, CPF_Transient);
	BF_FUNCTION(AddChild, FUNC_BlueprintCallable, "Content");
	BF_FUNCTION(RemoveChild, FUNC_BlueprintCallable, "Content");
	BF_FUNCTION(ClearChildren, FUNC_BlueprintCallable);
	BF_FUNCTION(GetChildrenCount, FUNC_BlueprintCallable | FUNC_BlueprintPure);
	BF_FUNCTION(GetChildAt, FUNC_BlueprintCallable | FUNC_BlueprintPure, "Index");
}

bool UPanelWidget::AddChild(UWidget* Content)
{
	if (!Content || Content == this) return false;
	// Leaving the old panel first keeps a widget under one parent. Adding a child again to its own
	// panel moves it to the end.
	if (Content->Parent) Content->Parent->RemoveChild(Content);
	Content->Parent = this;
	Children.Add(Content);
	OnChildAdded(Content);
	return true;
}

bool UPanelWidget::RemoveChild(UWidget* Content)
{
	if (!Content || Content->Parent != this) return false;
	Children.RemoveAll([Content](const TObjectPtr<UWidget>& C) { return C.Get() == Content; });
	Content->Parent = nullptr;
	OnChildRemoved(Content);
	return true;
}

// Goes through RemoveChild so that each child loses its Parent and the removal hook runs for it.
void UPanelWidget::ClearChildren()
{
	while (!Children.IsEmpty()) RemoveChild(Children.Last().Get());
}

UWidget* UPanelWidget::GetChildAt(int32 Index) const { return Index >= 0 && Index < Children.Num() ? Children[Index].Get() : nullptr; }

bool UPanelWidget::HasChild(const UWidget* Content) const
{
	return Content && Children.ContainsByPredicate([Content](const TObjectPtr<UWidget>& C) { return C.Get() == Content; });
}
