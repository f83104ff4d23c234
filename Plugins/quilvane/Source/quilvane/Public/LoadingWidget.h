#pragma once
#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"

// The base of the loading screen: while bKeepAliveInLevelChange is on, the
// native destruction step is skipped, so a level change leaves the widget in
// the viewport and raises no "Destruct" event.
UCLASS()
class QUILVANE_API ULoadingWidget : public UUserWidget
{
	DECLARE_UCLASS(ULoadingWidget, UUserWidget)
public:
	ULoadingWidget() = default;
	bool bKeepAliveInLevelChange = true;

protected:
	void NativeDestruct() override;
};
