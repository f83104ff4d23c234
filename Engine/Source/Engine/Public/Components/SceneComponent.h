/*
 * Declares components that form a tree and place themselves relative to their parent. Only the
 * relative location, rotation and scale are stored; there is no cached world transform, so world
 * values are obtained through methods and the relative setters need nothing refreshed.
 */
#pragma once
#include "Components/ActorComponent.h"
#include "UObject/BaseStructures.h"

// A component with a transform relative to its attach parent (the world when
// it has none).
UCLASS()
class ENGINE_API USceneComponent : public UActorComponent
{
	DECLARE_UCLASS(USceneComponent, UActorComponent)
public:
	USceneComponent() = default;

	void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
	bool AttachToComponent(USceneComponent* Parent);
	void DetachFromComponent();
	USceneComponent* GetAttachParent() const { return AttachParent.Get(); }
	// Returns the live array by reference, so copy it before attaching or detaching children in a
	// loop.
	const TArray<TObjectPtr<USceneComponent>>& GetAttachChildren() const { return AttachChildren; }

	const FVector& GetRelativeLocation() const { return RelativeLocation; }
	const FRotator& GetRelativeRotation() const { return RelativeRotation; }
	const FVector& GetRelativeScale3D() const { return RelativeScale3D; }
	void SetRelativeLocation(const FVector& NewLocation) { RelativeLocation = NewLocation; }
	void SetRelativeRotation(const FRotator& NewRotation) { RelativeRotation = NewRotation; }
	void SetRelativeScale3D(const FVector& NewScale) { RelativeScale3D = NewScale; }
	void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
	FTransform GetRelativeTransform() const;

	FTransform GetComponentTransform() const;
	FVector GetComponentLocation() const;
	FRotator GetComponentRotation() const;
	FVector GetComponentScale() const;
	void SetWorldLocation(const FVector& NewLocation);
	void SetWorldRotation(const FRotator& NewRotation);
	void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
	FVector GetForwardVector() const;

	// Changes this component's flag only; children keep theirs.
	void SetVisibility(bool bNewVisibility) { bVisible = bNewVisibility; }
	bool IsVisible() const { return bVisible; }

	void DestroyComponent(bool bPromoteChildren = false) override;

protected:
	// The defaults are the identity: no offset, no rotation and a scale of one, since zero would
	// collapse the component.
	FVector RelativeLocation = FVector(0.0, 0.0, 0.0);
	FRotator RelativeRotation = FRotator(0.0, 0.0, 0.0);
	FVector RelativeScale3D = FVector(1.0, 1.0, 1.0);
	bool bVisible = true;

private:
	// Parent and child links describe the same relation from both ends and must change together,
	// so they are private and reached through the attachment methods.
	TObjectPtr<USceneComponent> AttachParent;
	TArray<TObjectPtr<USceneComponent>> AttachChildren;
};
