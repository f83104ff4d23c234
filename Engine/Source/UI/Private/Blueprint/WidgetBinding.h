#pragma once
#include "CoreMinimal.h"
#include <functional>

class UObject;

// Getters for the values a widget follows: a reflected property of Source by
// name, or a variable of Source's content class. A getter reads the live
// value each time it is called and gives the fallback once Source is gone.
namespace WidgetBinding
{
	// A numeric property or variable. False (with the reason) when Name is none of those.
	bool MakeFloatGetter(UObject* Source, FName Name, std::function<float()>& OutGetter, FString& OutError);
	// Any property or variable, as text; strings and names as they are.
	bool MakeTextGetter(UObject* Source, FName Name, std::function<FString()>& OutGetter, FString& OutError);
}
