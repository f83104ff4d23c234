/*
 * Keeps placement and visibility on the widget object and mirrors them to a Slate widget that is
 * built lazily. TakeWidget builds and caches it; until then setters only store values, and
 * SynchronizeProperties applies the stored visibility once it exists. Placement changes are
 * reported to the parent panel, not to MyWidget.
 */
#include "Components/Widget.h"
#include "Blueprint/UserWidgetElement.h"
#include "Components/PanelWidget.h"

IMPLEMENT_UCLASS(UWidget, "/Script/UMG", CLASS_Abstract, nullptr)
{
	BF_PROPERTY(Visibility, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Anchors, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Position, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Size, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Parent, CPF_Transient);
	BF_FUNCTION(RemoveFromParent, FUNC_BlueprintCallable);
	BF_FUNCTION(SetVisibility, FUNC_BlueprintCallable, "InVisibility");
	BF_FUNCTION(GetVisibility, FUNC_BlueprintCallable | FUNC_BlueprintPure);
	BF_FUNCTION(IsVisible, FUNC_BlueprintCallable | FUNC_BlueprintPure);
}

TSharedRef<SWidget> UWidget::TakeWidget()
{
	if (!MyWidget)
	{
		MyWidget = RebuildWidget();
		// Must follow the assignment, because SynchronizeProperties does nothing while MyWidget is
		// empty.
		SynchronizeProperties();
	}
	// This local reference keeps the Slate widget alive for the caller even if OnWidgetTaken drops
	// MyWidget.
	TSharedRef<SWidget> Widget = MyWidget.ToSharedRef();
	OnWidgetTaken();
	return Widget;
}

TSharedRef<SWidget> UWidget::RebuildWidget() { return MakeShared<SWidget>(); }

void UWidget::SynchronizeProperties()
{
	if (MyWidget) MyWidget->SetVisibility(IsVisible());
}

void UWidget::RemoveFromParent()
{
	if (Parent) Parent->RemoveChild(this);
}

void UWidget::SetVisibility(ESlateVisibility InVisibility)
{
	Visibility = InVisibility;
	if (MyWidget) MyWidget->SetVisibility(IsVisible());
}

// Reduces five states to the bool Slate takes: HitTestInvisible, for one, still gives true.
bool UWidget::IsVisible() const { return Visibility != ESlateVisibility::Collapsed && Visibility != ESlateVisibility::Hidden; }

void UWidget::SetAnchors(const FAnchors& InAnchors)
{
	Anchors = InAnchors;
	if (Parent) Parent->OnChildLayoutChanged(this);
}

void UWidget::SetPosition(FVector2D InPosition)
{
	Position = InPosition;
	if (Parent) Parent->OnChildLayoutChanged(this);
}

void UWidget::SetSize(FVector2D InSize)
{
	Size = InSize;
	if (Parent) Parent->OnChildLayoutChanged(this);
}

bool UWidget::InitializeFromElement(const FUserWidgetElement& Element, UObject* Source, FString& OutError)
{
	// Writes the fields directly, so a Slate widget or parent slot that already exists keeps its
	// old values until they are pushed.
	Anchors = Element.Anchors;
	Position = Element.Position;
	Size = Element.Size;
	Visibility = Element.Visibility;
	return true;
}

void UWidget::BeginDestroy()
{
	// Gives up this object's share only; another holder can keep the Slate widget alive.
	MyWidget.Reset();
	Super::BeginDestroy();
}
