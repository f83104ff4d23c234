#include "Engine/GameViewportClient.h"
#include "Engine/GameInstance.h"
#include "EngineTrace.h"

IMPLEMENT_UCLASS(UGameViewportClient, "/Script/Engine", CLASS_Config | CLASS_Transient, "Engine") {}

void UGameViewportClient::Init(UGameInstance* OwningGameInstance) { GameInstance = OwningGameInstance; }

void UGameViewportClient::AddViewportWidgetContent(TSharedRef<SWidget> Content, const int32 ZOrder)
{
	ViewportContent.RemoveAll([&Content](const FViewportContent& C) { return C.Widget == Content; });
	int32 Index = ViewportContent.Num();
	while (Index > 0 && ViewportContent[Index - 1].ZOrder > ZOrder) --Index;
	ViewportContent.insert(ViewportContent.begin() + Index, FViewportContent{Content, ZOrder});
	// Traced here, not by the widget, so that content handed straight to the viewport shows too.
	FEngineTrace::Event("WidgetAdded", {{"class", *Content->GetTypeAsString()}, {"zorder", ZOrder}});
}

void UGameViewportClient::RemoveViewportWidgetContent(TSharedRef<SWidget> Content)
{
	for (int32 I = ViewportContent.Num() - 1; I >= 0; --I)
	{
		if (ViewportContent[I].Widget != Content) continue;
		FEngineTrace::Event("WidgetRemoved", {{"class", *Content->GetTypeAsString()}, {"zorder", ViewportContent[I].ZOrder}});
		ViewportContent.RemoveAt(I);
	}
}

void UGameViewportClient::RemoveAllViewportWidgets() { ViewportContent.Empty(); }

void UGameViewportClient::NotifyLevelChange()
{
	OnLevelChange.Broadcast();
	// A widget that handles the change may take itself out meanwhile.
	const TArray<FViewportContent> Current = ViewportContent;
	for (const FViewportContent& C : Current)
		if (!C.Widget->HandleLevelChange()) RemoveViewportWidgetContent(C.Widget);
}

bool UGameViewportClient::HasViewportContent(const TSharedRef<SWidget>& Widget) const
{
	return ViewportContent.ContainsByPredicate([&Widget](const FViewportContent& C) { return C.Widget == Widget; });
}
