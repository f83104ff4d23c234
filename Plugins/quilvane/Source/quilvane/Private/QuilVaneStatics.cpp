#include "QuilVaneStatics.h"

IMPLEMENT_UENUM(EDemoEaseType, "/Script/quilvane", "Linear", "InCubic", "InQuartic", "InExpo", "InCircle", "InBounce", "InElastic",
                "InBack", "OutCubic", "OutQuartic", "OutExpo", "OutCircle", "OutBounce", "OutElastic", "OutBack", "InOutCubic",
                "InOutQuartic", "InOutExpo", "InOutCircle", "InOutBounce", "InOutElastic", "InOutBack", "None")

IMPLEMENT_USTRUCT(FDemoEasingFunc, "/Script/quilvane")
{
	// The one exported structure of the package; it has no reflected members.
	Owner->StructFlags |= STRUCT_RequiredAPI;
}

IMPLEMENT_UCLASS(UQuilVaneStatics, "/Script/quilvane", CLASS_None, nullptr)
{
}
