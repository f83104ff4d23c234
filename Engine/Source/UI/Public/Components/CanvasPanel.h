#pragma once
#include "Components/PanelWidget.h"

class SConstraintCanvas;

// The root panel of a user widget's layout: places each child by its own
// anchors, position and size.
UCLASS()
class UCanvasPanel : public UPanelWidget
{
	DECLARE_UCLASS(UCanvasPanel, UPanelWidget)
public:
	UCanvasPanel() = default;
	void OnChildLayoutChanged(UWidget* Child) override;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	void OnChildAdded(UWidget* Child) override;
	void OnChildRemoved(UWidget* Child) override;

private:
	SConstraintCanvas* GetCanvas() const;
};
