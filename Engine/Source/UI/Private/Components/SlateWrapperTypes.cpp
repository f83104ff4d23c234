/*
 * Registers the visibility names and the two anchor corners with reflection, under the UMG and
 * Slate script packages.
 */
#include "Components/SlateWrapperTypes.h"
#include "Layout/Anchors.h"

IMPLEMENT_UENUM(ESlateVisibility, "/Script/UMG", "Visible", "Collapsed", "Hidden", "HitTestInvisible", "SelfHitTestInvisible")

IMPLEMENT_USTRUCT(FAnchors, "/Script/Slate")
{
	BF_PROPERTY(Minimum, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Maximum, CPF_Edit | CPF_BlueprintVisible);
}
