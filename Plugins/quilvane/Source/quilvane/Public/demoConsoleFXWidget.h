#pragma once
#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"

// A user widget for content to derive from; no behaviour of its own.
UCLASS()
class QUILVANE_API UdemoConsoleFXWidget : public UUserWidget
{
	DECLARE_UCLASS(UdemoConsoleFXWidget, UUserWidget)
public:
	UdemoConsoleFXWidget() = default;
};
