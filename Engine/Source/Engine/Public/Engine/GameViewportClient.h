#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"
#include "Delegates/Delegate.h"
#include "Widgets/SWidget.h"

class UGameInstance;
class UWorld;

// The game's view of its world: the world shown and the widgets on top of
// it, ordered by z-order. Present whenever the engine runs with a viewport
// (windowed or off-screen). Viewport content goes when the level changes.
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
	// Lowest z-order first; equal z-orders in the order added.
	const TArray<FViewportContent>& GetViewportContent() const { return ViewportContent; }
	bool HasViewportContent(const TSharedRef<SWidget>& Widget) const;

	// The viewport size in pixels (the renderer sets it; 1920x1080 until then).
	FIntPoint GetViewportSize() const { return ViewportSize; }
	void SetViewportSize(FIntPoint InSize) { ViewportSize = InSize; }

	// Raised before the viewport's content is removed for a level change.
	FSimpleMulticastDelegate OnLevelChange;

	UWorld* World = nullptr;

private:
	UGameInstance* GameInstance = nullptr;
	TArray<FViewportContent> ViewportContent;
	FIntPoint ViewportSize = FIntPoint(1920, 1080);
};
