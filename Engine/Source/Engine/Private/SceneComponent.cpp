/*
 * Places components in a tree in which each one stores its location, rotation and scale relative
 * to its parent. World values are not stored: they are worked out on demand by walking up through
 * the parents, so moving a parent moves everything below it. AttachParent and AttachChildren
 * describe the same link from both ends and must change together, which AttachToComponent and
 * DetachFromComponent see to.
 */
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"

IMPLEMENT_UCLASS(USceneComponent, "/Script/Engine", CLASS_None, nullptr)
{
	BF_PROPERTY(RelativeLocation, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
	BF_PROPERTY(RelativeRotation, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
	BF_PROPERTY(RelativeScale3D, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
	BF_PROPERTY(bVisible, CPF_Edit | CPF_BlueprintVisible);
	BF_FUNCTION(GetComponentLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
	BF_FUNCTION(GetComponentRotation, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Public | FUNC_Final);
}

// InSocketName has no effect, and a refused attachment is not reported.
void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
	AttachToComponent(InParent);
}

// The relative transform is left as it is, so a component usually moves in the world when its
// parent changes. A null Parent detaches.
bool USceneComponent::AttachToComponent(USceneComponent* Parent)
{
	if (Parent == AttachParent) return true;
	// The walk starts at Parent itself, so attaching a component to itself is refused too. It must
	// come before the detach, so that a refusal leaves the old link in place.
	for (USceneComponent* P = Parent; P; P = P->GetAttachParent())
		if (P == this) return false; // no cycles
	DetachFromComponent();
	AttachParent = Parent;
	if (Parent) Parent->AttachChildren.Add(this);
	return true;
}

void USceneComponent::DetachFromComponent()
{
	if (AttachParent) AttachParent->AttachChildren.Remove(this);
	AttachParent = nullptr;
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
	RelativeLocation = NewLocation;
	RelativeRotation = NewRotation;
}

FTransform USceneComponent::GetRelativeTransform() const { return FTransform(RelativeRotation, RelativeLocation, RelativeScale3D); }

FTransform USceneComponent::GetComponentTransform() const
{
	const FTransform Relative = GetRelativeTransform();
	// The child's transform comes first in the product. With an unrotated, unscaled parent at
	// X=100, a child at relative X=10 ends up at X=110.
	return AttachParent ? Relative * AttachParent->GetComponentTransform() : Relative;
}

FVector USceneComponent::GetComponentLocation() const { return AttachParent ? GetComponentTransform().GetLocation() : RelativeLocation; }
FRotator USceneComponent::GetComponentRotation() const { return AttachParent ? GetComponentTransform().Rotator() : RelativeRotation; }
FVector USceneComponent::GetComponentScale() const { return AttachParent ? GetComponentTransform().GetScale3D() : RelativeScale3D; }
FVector USceneComponent::GetForwardVector() const { return GetComponentRotation().Vector(); }

void USceneComponent::SetWorldLocation(const FVector& NewLocation)
{
	// The inverse of the lookup: under that parent at X=100, a world X of 150 is stored as 50.
	RelativeLocation = AttachParent ? AttachParent->GetComponentTransform().InverseTransformPosition(NewLocation) : NewLocation;
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation)
{
	if (!AttachParent)
	{
		RelativeRotation = NewRotation;
		return;
	}
	// The current location and scale serve to build a full world transform; only the rotation of
	// the relative result is kept.
	const FTransform World(NewRotation, GetComponentLocation(), GetComponentScale());
	RelativeRotation = World.GetRelativeTransform(AttachParent->GetComponentTransform()).Rotator();
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
	SetWorldLocation(NewLocation);
	SetWorldRotation(NewRotation);
}

void USceneComponent::DestroyComponent(bool bPromoteChildren)
{
	// Loops over a copy, because AttachToComponent removes each child from AttachChildren.
	// Children move up to this component's parent, or become roots if there is none or
	// bPromoteChildren is false.
	for (USceneComponent* Child : TArray<TObjectPtr<USceneComponent>>(AttachChildren))
		if (Child) Child->AttachToComponent(bPromoteChildren ? AttachParent.Get() : nullptr);
	DetachFromComponent();
	Super::DestroyComponent(bPromoteChildren);
}
