/*
 * Defines an actor whose root is its own camera component, and exposes that component to scripts
 * as read-only.
 */
#include "Camera/CameraActor.h"
#include "Camera/CameraComponent.h"

IMPLEMENT_UCLASS(ACameraActor, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(CameraComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference | CPF_ExportObject);
}

ACameraActor::ACameraActor()
{
	CameraComponent = CreateDefaultSubobject<UCameraComponent>(FName("CameraComponent"));
	RootComponent = CameraComponent.Get();
}
