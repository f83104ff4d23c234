#pragma once
#include "CoreMinimal.h"

// The base of every displayed widget. Viewport content is held as shared
// references to widgets; the UI module derives the real ones.
class ENGINE_API SWidget : public TSharedFromThis<SWidget>
{
public:
	virtual ~SWidget() = default;
	// A short description for logs ("SLoadingScreen").
	virtual FString GetTypeAsString() const { return "SWidget"; }
	void SetVisibility(bool bInVisible) { bVisible = bInVisible; }
	bool IsVisible() const { return bVisible; }
	// Asked by the viewport at a level change: false (the default) lets the
	// viewport remove the widget; true means the widget has dealt with the
	// change itself and is removed only if it took itself out.
	virtual bool HandleLevelChange() { return false; }

private:
	bool bVisible = true;
};
