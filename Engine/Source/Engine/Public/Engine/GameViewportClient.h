#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"
#include "Delegates/Delegate.h"
#include "Widgets/SWidget.h"

class UGameInstance;
class UWorld;

// The game's view of its world: the world shown and the widgets on top of
// it, ordered by z-order. Present whenever the engine runs with a viewport
// (windowed or off-screen). At a level change each widget is asked whether
// it handles the change (SWidget::HandleLevelChange); the others are removed.
UCLASS(Config = Engine, Transient)
class ENGINE_API UGameViewportClient : public UObject
{
	DECLARE_UCLASS(UGameViewportClient, UObject)
public:
	struct FViewportContent
	{
		TSharedRef<SWidget> Widget;
		int32 ZOrder = 0;
	};

	UGameViewportClient() = default;
	virtual void Init(UGameInstance* OwningGameInstance);

	UWorld* GetWorld() const override { return World; }
	UGameInstance* GetGameInstance() const { return GameInstance; }

	void AddViewportWidgetContent(TSharedRef<SWidget> ViewportContent, const int32 ZOrder = 0);
	void RemoveViewportWidgetContent(TSharedRef<SWidget> ViewportContent);
	void RemoveAllViewportWidgets();
	// The level is about to change: OnLevelChange, then every widget is asked.
	void NotifyLevelChange();
	// Lowest z-order first; equal z-orders in the order added.
	const TArray<FViewportContent>& GetViewportContent() const { return ViewportContent; }
	bool HasViewportContent(const TSharedRef<SWidget>& Widget) const;

	// The viewport size in pixels (the renderer sets it; 1920x1080 until then).
	FIntPoint GetViewportSize() const { return ViewportSize; }
	void SetViewportSize(FIntPoint InSize) { ViewportSize = InSize; }

	// Raised at a level change before the widgets are asked.
	FSimpleMulticastDelegate OnLevelChange;

	UWorld* World = nullptr;

private:
	UGameInstance* GameInstance = nullptr;
	TArray<FViewportContent> ViewportContent;
	FIntPoint ViewportSize = FIntPoint(1920, 1080);
};
