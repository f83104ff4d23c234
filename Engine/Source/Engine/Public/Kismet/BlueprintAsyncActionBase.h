#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// The base of asynchronous script actions: a factory makes the action, the
// script node binds its output delegates and calls Activate. A registered
// action is kept alive against collection until it is ready to destroy.
UCLASS(Abstract)
class ENGINE_API UBlueprintAsyncActionBase : public UObject
{
	DECLARE_UCLASS(UBlueprintAsyncActionBase, UObject)
public:
	// Starts the action once its outputs are bound; does nothing here.
	virtual void Activate() {}

	// Keeps the action alive until SetReadyToDestroy. WorldContextObject names
	// the caller's world; without one the action is not registered.
	virtual void RegisterWithGameInstance(const UObject* WorldContextObject);
	// The action has finished: releases its registration, if any.
	virtual void SetReadyToDestroy();

	bool IsRegisteredWithGameInstance() const { return bRegistered; }

	void BeginDestroy() override;

private:
	bool bRegistered = false;
};
