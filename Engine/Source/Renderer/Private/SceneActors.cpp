/*
 * Registers the material, shape and light classes with the reflection system and builds the
 * default components of the actors. Property flags decide what is editable, and CPF_Interp marks
 * the values that can be animated. The actors hold data only: FSceneDescription::Gather reads
 * their properties and transforms when a scene is drawn.
 */
#include "DirectionalLight.h"
#include "Material.h"
#include "ShapeActor.h"
#include "SkyLight.h"

IMPLEMENT_UENUM(EAnalyticShape, "/Script/Engine", "Sphere", "Box", "Plane")

IMPLEMENT_UCLASS(UMaterial, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(SurfaceFunction, CPF_Edit);
}

IMPLEMENT_UCLASS(UShapeComponent, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(Shape, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(BaseColor, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(EmissiveColor, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(Material, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_UCLASS(AShapeActor, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(ShapeComponent, CPF_Edit | CPF_InstancedReference | CPF_ExportObject);
}

AShapeActor::AShapeActor()
{
	ShapeComponent = CreateDefaultSubobject<UShapeComponent>(FName("ShapeComponent"));
	// The shape component is itself the root, so moving, rotating or scaling the actor acts
	// directly on the drawn shape.
	RootComponent = ShapeComponent.Get();
}

IMPLEMENT_UCLASS(ADirectionalLight, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(Intensity, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(LightColor, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
}

// A plain scene component gives the light a transform; Gather takes the light direction from the
// actor's rotation.
ADirectionalLight::ADirectionalLight() { RootComponent = CreateDefaultSubobject<USceneComponent>(FName("Root")); }

IMPLEMENT_UCLASS(ASkyLight, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(Intensity, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(ZenithColor, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(HorizonColor, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_PROPERTY(GroundColor, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
}

ASkyLight::ASkyLight() { RootComponent = CreateDefaultSubobject<USceneComponent>(FName("Root")); }
