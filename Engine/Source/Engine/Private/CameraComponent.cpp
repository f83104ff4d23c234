/*
 * Registers the camera component with reflection: three editable properties, two of them also open
 * to interpolation, and a script-callable setter.
 */
#include "Camera/CameraComponent.h"

IMPLEMENT_UCLASS(UCameraComponent, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(FieldOfView, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(AspectRatio, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(bConstrainAspectRatio, CPF_Edit | CPF_BlueprintVisible);
	BF_FUNCTION(SetFieldOfView, FUNC_BlueprintCallable | FUNC_Public, "InFieldOfView");
}
