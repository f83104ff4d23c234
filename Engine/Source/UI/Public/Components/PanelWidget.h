#pragma once
#include "Components/Widget.h"

// A widget holding child widgets, painted in the order added.
UCLASS(Abstract)
class UPanelWidget : public UWidget
{
	DECLARE_UCLASS(UPanelWidget, UWidget)
public:
	UPanelWidget() = default;

	// Adds Content as the last child, taking it from any other parent. False for none or itself.
	bool AddChild(UWidget* Content);
	bool RemoveChild(UWidget* Content);
	void ClearChildren();
	int32 GetChildrenCount() const { return Children.Num(); }
	UWidget* GetChildAt(int32 Index) const;
	const TArray<TObjectPtr<UWidget>>& GetAllChildren() const { return Children; }
	bool HasChild(const UWidget* Content) const;

	// A child changed its placement.
	virtual void OnChildLayoutChanged(UWidget* Child) {}

protected:
	virtual void OnChildAdded(UWidget* Child) {}
	virtual void OnChildRemoved(UWidget* Child) {}

	TArray<TObjectPtr<UWidget>> Children;
};
