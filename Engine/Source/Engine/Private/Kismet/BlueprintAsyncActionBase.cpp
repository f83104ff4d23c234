#include "Kismet/BlueprintAsyncActionBase.h"
#include "UObject/GCObject.h"

namespace
{
// The registered actions, reported to the collector.
class FRegisteredAsyncActions : public FGCObject
{
public:
	static FRegisteredAsyncActions& Get()
	{
		static FRegisteredAsyncActions Instance;
		return Instance;
	}
	void AddReferencedObjects(FReferenceCollector& Collector) override
	{
		Collector.AddReferencedObjects(Actions);
		Actions.Remove(nullptr);   // cleared by the collector: flagged as garbage
	}
	FString GetReferencerName() const override { return "RegisteredAsyncActions"; }

	TArray<UBlueprintAsyncActionBase*> Actions;
};
}

IMPLEMENT_UCLASS(UBlueprintAsyncActionBase, "/Script/Engine", CLASS_Abstract, nullptr)
{
	// Called by script after the factory, once the outputs are bound; dispatches to the action's override.
	BF_FUNCTION(Activate, FUNC_BlueprintCallable | FUNC_Public);
}

void UBlueprintAsyncActionBase::RegisterWithGameInstance(const UObject* WorldContextObject)
{
	if (!WorldContextObject || bRegistered) return;
	FRegisteredAsyncActions::Get().Actions.Add(this);
	bRegistered = true;
}

void UBlueprintAsyncActionBase::SetReadyToDestroy()
{
	if (!bRegistered) return;
	FRegisteredAsyncActions::Get().Actions.RemoveSingle(this);
	bRegistered = false;
}

void UBlueprintAsyncActionBase::BeginDestroy()
{
	SetReadyToDestroy();
	Super::BeginDestroy();
}
