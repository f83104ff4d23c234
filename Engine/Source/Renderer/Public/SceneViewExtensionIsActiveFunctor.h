#pragma once
#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"
#include "UObject/Reflection.h"

class ISceneViewExtension;
struct FSceneViewExtensionContext;

// One answer to "is this extension active for this family?": an unset
// result leaves the question to the next functor (then to the extension).
USTRUCT()
struct FSceneViewExtensionIsActiveFunctor
{
	DECLARE_USTRUCT_ROOT(FSceneViewExtensionIsActiveFunctor)

	FSceneViewExtensionIsActiveFunctor() : Guid(FGuid::NewGuid()) {}

	const FGuid& GetGuid() const { return Guid; }
	TOptional<bool> operator()(const ISceneViewExtension* Extension, const FSceneViewExtensionContext& Context) const
	{
		return IsActiveFunction ? IsActiveFunction(Extension, Context) : TOptional<bool>();
	}

	FGuid Guid;
	TFunction<TOptional<bool>(const ISceneViewExtension*, const FSceneViewExtensionContext&)> IsActiveFunction;
};
