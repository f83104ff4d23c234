/*
 * Skips the base class's destruct handling while bKeepAliveInLevelChange is set.
 */
#include "LoadingWidget.h"

IMPLEMENT_UCLASS(ULoadingWidget, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_PROPERTY(bKeepAliveInLevelChange, CPF_Edit | CPF_BlueprintVisible);
}

void ULoadingWidget::NativeDestruct()
{
	if (bKeepAliveInLevelChange) return;
	Super::NativeDestruct();
}
