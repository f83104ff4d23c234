#pragma once
#include "CoreMinimal.h"
#include "Components/SlateWrapperTypes.h"
#include "Layout/Anchors.h"
#include "UObject/Reflection.h"
#include "Widgets/SWidget.h"

class UPanelWidget;
class UObject;
struct FUserWidgetElement;

// The base of every widget object. A widget makes its Slate widget on the
// first TakeWidget and keeps it; its placement in the parent canvas (anchors,
// position, size) and its visibility are pushed to the Slate side.
UCLASS(Abstract)
class UWidget : public UObject
{
	DECLARE_UCLASS(UWidget, UObject)
public:
	UWidget() = default;

	// The Slate widget, made on the first call; the same one every time after.
	TSharedRef<SWidget> TakeWidget();
	TSharedPtr<SWidget> GetCachedWidget() const { return MyWidget; }

	// Takes the widget out of its parent panel; nothing without a parent.
	virtual void RemoveFromParent();
	UPanelWidget* GetParent() const { return Parent; }

	ESlateVisibility GetVisibility() const { return Visibility; }
	void SetVisibility(ESlateVisibility InVisibility);
	bool IsVisible() const;

	void SetAnchors(const FAnchors& InAnchors);
	void SetPosition(FVector2D InPosition);
	void SetSize(FVector2D InSize);
	const FAnchors& GetAnchors() const { return Anchors; }
	FVector2D GetPosition() const { return Position; }
	FVector2D GetSize() const { return Size; }

	// Takes the placement, visibility and the values of its kind from a
	// layout element; bindings name properties of Source. False (with the
	// reason) when a binding cannot be made; the literal value stays then.
	virtual bool InitializeFromElement(const FUserWidgetElement& Element, UObject* Source, FString& OutError);

	// Pushes the widget's values to its Slate widget (when it has one).
	virtual void SynchronizeProperties();

	void BeginDestroy() override;

protected:
	// Makes the Slate widget; called once, by TakeWidget.
	virtual TSharedRef<SWidget> RebuildWidget();
	// After every TakeWidget, with the Slate widget in place.
	virtual void OnWidgetTaken() {}

	ESlateVisibility Visibility = ESlateVisibility::Visible;
	FAnchors Anchors;
	FVector2D Position = FVector2D(0.0, 0.0);
	FVector2D Size = FVector2D(100.0, 30.0);

private:
	friend class UPanelWidget;
	UPanelWidget* Parent = nullptr;
	TSharedPtr<SWidget> MyWidget;
};
