#pragma once
#include "Blueprint/UserWidgetElement.h"
#include "Components/Widget.h"
#include "Delegates/Delegate.h"

class APlayerController;
class UCanvasPanel;
class UGameInstance;
class UGameViewportClient;
class UWorld;

// A widget made from a layout: a root canvas whose children come from
// Elements (content sets them in a widget class's defaults) and from
// NativeOnInitialized. Made with CreateWidget, shown with AddToViewport or
// by handing TakeWidget to a viewport.
//
// Lifetime of the display: the first TakeWidget builds it and constructs the
// widget (NativeConstruct, the content "Construct" event). RemoveFromParent
// takes it out of the viewport, then runs NativeDestruct. At a level change
// the viewport asks the widget to run NativeDestruct, and the base step is
// what takes the widget out of the viewport and raises the content
// "Destruct" event: a subclass that skips the step stays in the viewport.
UCLASS(Abstract, EditInlineNew, DefaultToInstanced)
class UUserWidget : public UWidget
{
	DECLARE_UCLASS(UUserWidget, UWidget)
	friend class SObjectWidget;

public:
	UUserWidget() = default;

	// Builds the layout once; CreateWidget calls it. False when already built.
	bool Initialize();

	void AddToViewport(int32 ZOrder = 0);
	// Out of the viewport it is in (then NativeDestruct), else out of its parent panel; otherwise nothing.
	void RemoveFromParent() override;
	bool IsInViewport() const;
	bool IsConstructed() const { return bConstructed; }

	UCanvasPanel* GetRootWidget() const { return RootWidget.Get(); }
	UWidget* GetWidgetFromName(FName Name) const;

	UGameInstance* GetGameInstance() const;
	APlayerController* GetOwningPlayer() const;
	void SetOwningPlayer(APlayerController* Player);
	void SetOwningGameInstance(UGameInstance* GameInstance);
	UWorld* GetWorld() const override;
	// The viewport of the owning game, if it has one.
	UGameViewportClient* GetGameViewportClient() const;

	void BeginDestroy() override;

	// The layout that Initialize builds.
	TArray<FUserWidgetElement> Elements;

	// The widget makers: refuse a missing owner, a class that is not a user
	// widget, an abstract class and a class that is not a TWidget (logged,
	// none returned). TSubclassOf arguments convert.
	static UUserWidget* CreateWidgetInstance(UGameInstance* Owner, UClass* Class, FName Name, UClass* Required);
	static UUserWidget* CreateWidgetInstance(UWorld* Owner, UClass* Class, FName Name, UClass* Required);
	static UUserWidget* CreateWidgetInstance(APlayerController* Owner, UClass* Class, FName Name, UClass* Required);

protected:
	// After the layout is built; subclasses add widgets in code here.
	virtual void NativeOnInitialized() {}
	virtual void NativeConstruct();
	virtual void NativeDestruct();

	TSharedRef<SWidget> RebuildWidget() override;
	void OnWidgetTaken() override;

private:
	void BuildElements();
	// Takes the display out of the game viewport (traced); false when it is not in it.
	bool RemoveFromViewportContent();
	static UUserWidget* CreateWithOuter(UObject* Outer, UGameInstance* GameInstance, APlayerController* Player, UClass* Class, FName Name,
	                                    UClass* Required);

	TObjectPtr<UCanvasPanel> RootWidget;
	TWeakObjectPtr<UGameInstance> OwningGameInstance;
	TWeakObjectPtr<APlayerController> OwningPlayer;
	bool bInitialized = false;
	bool bConstructed = false;
};

template <typename TWidget = UUserWidget>
TWidget* CreateWidget(UGameInstance* Owner, UClass* Class = TWidget::StaticClass(), FName Name = NAME_None)
{
	return static_cast<TWidget*>(UUserWidget::CreateWidgetInstance(Owner, Class, Name, TWidget::StaticClass()));
}
template <typename TWidget = UUserWidget>
TWidget* CreateWidget(UWorld* Owner, UClass* Class = TWidget::StaticClass(), FName Name = NAME_None)
{
	return static_cast<TWidget*>(UUserWidget::CreateWidgetInstance(Owner, Class, Name, TWidget::StaticClass()));
}
template <typename TWidget = UUserWidget>
TWidget* CreateWidget(APlayerController* Owner, UClass* Class = TWidget::StaticClass(), FName Name = NAME_None)
{
	return static_cast<TWidget*>(UUserWidget::CreateWidgetInstance(Owner, Class, Name, TWidget::StaticClass()));
}
