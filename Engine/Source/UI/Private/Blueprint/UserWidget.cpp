/*
 * Turns the Elements list of a user widget class into live widgets and shows or hides the result
 * in the game viewport. Creation checks the class, stores the owners and then calls Initialize,
 * which makes a canvas root and adds one child for each usable element. Taking the Slate widget
 * raises Construct, and leaving the viewport through RemoveFromParent raises Destruct. The
 * viewport finds its content by the cached Slate widget, so adding, asking and removing all depend
 * on that same object.
 */
#include "Blueprint/UserWidget.h"
#include "Components/CanvasPanel.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Slate/SObjectWidget.h"
#include "UILog.h"

IMPLEMENT_USTRUCT(FUserWidgetElement, "/Script/UMG")
{
	BF_PROPERTY(Type, CPF_Edit);
	BF_PROPERTY(Name, CPF_Edit);
	BF_PROPERTY(Anchors, CPF_Edit);
	BF_PROPERTY(Position, CPF_Edit);
	BF_PROPERTY(Size, CPF_Edit);
	BF_PROPERTY(Visibility, CPF_Edit);
	BF_PROPERTY(Color, CPF_Edit);
	BF_PROPERTY(BackgroundColor, CPF_Edit);
	BF_PROPERTY(Text, CPF_Edit);
	BF_PROPERTY(Percent, CPF_Edit);
	BF_PROPERTY(FontSize, CPF_Edit);
	BF_PROPERTY(Binding, CPF_Edit);
}

IMPLEMENT_UCLASS(UUserWidget, "/Script/UMG", CLASS_Abstract | CLASS_EditInlineNew | CLASS_DefaultToInstanced, nullptr)
{
	BF_PROPERTY(Elements, CPF_Edit);
	BF_PROPERTY(RootWidget, CPF_Transient);
	BF_PROPERTY(OwningGameInstance, CPF_Transient);
	BF_PROPERTY(OwningPlayer, CPF_Transient);
	BF_FUNCTION(AddToViewport, FUNC_BlueprintCallable, "ZOrder");
	BF_FUNCTION(IsInViewport, FUNC_BlueprintCallable | FUNC_BlueprintPure);
	BF_FUNCTION(GetOwningPlayer, FUNC_BlueprintCallable | FUNC_BlueprintPure);
	BF_FUNCTION(GetWidgetFromName, FUNC_BlueprintCallable | FUNC_BlueprintPure, "Name");
	BF_EVENT(Construct, FUNC_Public | FUNC_BlueprintEvent);
	BF_EVENT(Destruct, FUNC_Public | FUNC_BlueprintEvent);
}

namespace
{
// An element's widget class: a widget of this module by short name, or any
// class by path; never a user widget or an abstract class.
UClass* FindElementClass(FName Type, FString& OutError)
{
	if (Type.IsNone())
	{
		OutError = "no element type";
		return nullptr;
	}
	const FString Name = Type.ToString();
	UClass* Class = FTypeRegistry::Get().FindClass("/Script/UMG." + Name);
	if (!Class && Name.StartsWith("/")) Class = FTypeRegistry::Get().FindClass(Name);
	// The one test covers a failed lookup and the refused kinds, so a caller gets either a class
	// it can instantiate or null with a reason.
	if (!Class || !Class->IsChildOf(UWidget::StaticClass()) || Class->IsChildOf(UUserWidget::StaticClass()) ||
	    Class->HasAnyClassFlags(CLASS_Abstract))
	{
		OutError = FString::Printf("unknown element type '%s'", *Name);
		return nullptr;
	}
	return Class;
}

}

bool UUserWidget::Initialize()
{
	// Runs once per object. CreateWithOuter calls it early and RebuildWidget calls it again, which
	// covers widgets that were made some other way.
	if (bInitialized) return false;
	// Set before the tree is built, so a nested call returns at once instead of building a second
	// root.
	bInitialized = true;
	RootWidget = NewObject<UCanvasPanel>(this, UCanvasPanel::StaticClass(), FName("RootWidget"));
	RootWidget->SetAnchors(FAnchors(0.0f, 0.0f, 1.0f, 1.0f));
	RootWidget->SetSize(FVector2D(0.0, 0.0));
	BuildElements();
	NativeOnInitialized();
	return true;
}

// Children are added in the order of Elements. A bad entry costs only itself: an unknown type is
// logged and skipped, and the loop goes on.
void UUserWidget::BuildElements()
{
	for (int32 Index = 0; Index < Elements.Num(); ++Index)
	{
		const FUserWidgetElement& Element = Elements[Index];
		FString Error;
		UClass* Class = FindElementClass(Element.Type, Error);
		if (!Class)
		{
			UE_LOG(LogUMG, Error, "%s: Elements[%d] (%s): %s; skipped", *GetClass()->GetPathName(), Index, *Element.Name.ToString(), *Error);
			continue;
		}
		UWidget* Widget = NewObject<UWidget>(this, Class, Element.Name);
		if (!Widget) continue;
		// The user widget itself is passed as the binding source, so an element with Binding
		// "Health" follows the property or variable Health of this object. A failed binding is
		// only logged, and the element is still added below.
		if (!Widget->InitializeFromElement(Element, this, Error))
			UE_LOG(LogUMG, Error, "%s: Elements[%d] (%s): bad binding '%s': %s; the element keeps its own value",
			       *GetClass()->GetPathName(), Index, *Element.Name.ToString(), *Element.Binding.ToString(), *Error);
		RootWidget->AddChild(Widget);
	}
}

// Searches the root and its direct children, not deeper panels; BuildElements puts every element
// directly under the root. The first match wins, and before Initialize the answer is null.
UWidget* UUserWidget::GetWidgetFromName(FName Name) const
{
	if (!RootWidget) return nullptr;
	if (RootWidget->GetFName() == Name) return RootWidget.Get();
	for (UWidget* Child : RootWidget->GetAllChildren())
		if (Child && Child->GetFName() == Name) return Child;
	return nullptr;
}

// The root's Slate widget is wrapped in an SObjectWidget tied to this object. BeginDestroy casts
// the cached widget to that type, so the two must change together.
TSharedRef<SWidget> UUserWidget::RebuildWidget()
{
	Initialize();
	return MakeShared<SObjectWidget>(this, RootWidget->TakeWidget());
}

// The flag keeps repeated takes from raising Construct again until NativeDestruct clears it.
void UUserWidget::OnWidgetTaken()
{
	if (!bConstructed) NativeConstruct();
}

void UUserWidget::NativeConstruct()
{
	// Set before the event runs, so an event that takes the widget again does not start a second
	// construct.
	bConstructed = true;
	CallFunctionByName(FName("Construct"));
}

void UUserWidget::NativeDestruct()
{
	// Does nothing when RemoveFromParent has already taken the content out; it matters for callers
	// that come here directly.
	RemoveFromViewportContent();
	// Cleared so that the next take of the widget raises Construct again.
	bConstructed = false;
	CallFunctionByName(FName("Destruct"));
}

UGameInstance* UUserWidget::GetGameInstance() const
{
	if (UGameInstance* GameInstance = OwningGameInstance.Get()) return GameInstance;
	UWorld* World = GetWorld();
	return World ? World->GetGameInstance() : nullptr;
}

APlayerController* UUserWidget::GetOwningPlayer() const { return OwningPlayer.Get(); }
void UUserWidget::SetOwningPlayer(APlayerController* Player) { OwningPlayer = Player; }
void UUserWidget::SetOwningGameInstance(UGameInstance* GameInstance) { OwningGameInstance = GameInstance; }

// The player's world comes first, then the game instance's, then the inherited answer. It reads
// the OwningGameInstance field directly because GetGameInstance falls back to this method, and
// calling it here would recurse without end when no owner is set.
UWorld* UUserWidget::GetWorld() const
{
	if (APlayerController* Player = OwningPlayer.Get()) return Player->GetWorld();
	if (UGameInstance* GameInstance = OwningGameInstance.Get()) return GameInstance->GetWorld();
	return Super::GetWorld();
}

UGameViewportClient* UUserWidget::GetGameViewportClient() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetGameViewportClient() : nullptr;
}

void UUserWidget::AddToViewport(int32 ZOrder)
{
	UGameViewportClient* Viewport = GetGameViewportClient();
	if (!Viewport)
	{
		UE_LOG(LogUMG, Warning, "%s: no game viewport to show the widget in", *GetName());
		return;
	}
	// TakeWidget supplies the Slate widget that IsInViewport and RemoveFromViewportContent later
	// look up.
	Viewport->AddViewportWidgetContent(TakeWidget(), ZOrder);
}

bool UUserWidget::IsInViewport() const
{
	UGameViewportClient* Viewport = GetGameViewportClient();
	// The cached widget is enough here: asking must not build a Slate widget, and one that was
	// never built cannot be in the viewport.
	TSharedPtr<SWidget> Widget = GetCachedWidget();
	return Viewport && Widget && Viewport->HasViewportContent(Widget.ToSharedRef());
}

void UUserWidget::RemoveFromParent()
{
	// The result picks the path: content that was in the viewport ends with Destruct, while
	// anything else is left to the base class, which deals with a parent panel.
	if (RemoveFromViewportContent())
	{
		NativeDestruct();
		return;
	}
	Super::RemoveFromParent();
}

// True only when this call took the content out. A missing viewport, an unbuilt widget or content
// that is not shown gives false and changes nothing.
bool UUserWidget::RemoveFromViewportContent()
{
	UGameViewportClient* Viewport = GetGameViewportClient();
	TSharedPtr<SWidget> Widget = GetCachedWidget();
	if (!Viewport || !Widget || !Viewport->HasViewportContent(Widget.ToSharedRef())) return false;
	Viewport->RemoveViewportWidgetContent(Widget.ToSharedRef());
	return true;
}

void UUserWidget::BeginDestroy()
{
	// The Slate widget is shared and can outlive this object, so its link back is reset before
	// destruction continues.
	if (TSharedPtr<SWidget> Widget = GetCachedWidget()) static_cast<SObjectWidget*>(Widget.Get())->ResetWidgetObject();
	Super::BeginDestroy();
}

// The shared end of the CreateWidgetInstance overloads. Each refusal logs its reason and returns
// null before an object is made; Required is an optional further base class, and null skips that
// check.
UUserWidget* UUserWidget::CreateWithOuter(UObject* Outer, UGameInstance* GameInstance, APlayerController* Player, UClass* Class, FName Name,
                                          UClass* Required)
{
	if (!Class)
	{
		UE_LOG(LogUMG, Error, "CreateWidget without a widget class");
		return nullptr;
	}
	if (!Class->IsChildOf(UUserWidget::StaticClass()))
	{
		UE_LOG(LogUMG, Error, "CreateWidget refused %s: not a user widget class", *Class->GetPathName());
		return nullptr;
	}
	if (Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogUMG, Error, "CreateWidget refused %s: the class is abstract", *Class->GetPathName());
		return nullptr;
	}
	if (Required && !Class->IsChildOf(Required))
	{
		UE_LOG(LogUMG, Error, "CreateWidget refused %s: not a %s", *Class->GetPathName(), *Required->GetName());
		return nullptr;
	}
	UUserWidget* Widget = NewObject<UUserWidget>(Outer, Class, Name);
	if (!Widget) return nullptr;
	// Both owners are set before Initialize, so NativeOnInitialized can already reach the player,
	// the game instance and the world through them.
	Widget->OwningGameInstance = GameInstance;
	Widget->OwningPlayer = Player;
	Widget->Initialize();
	return Widget;
}

UUserWidget* UUserWidget::CreateWidgetInstance(UGameInstance* Owner, UClass* Class, FName Name, UClass* Required)
{
	if (!Owner)
	{
		UE_LOG(LogUMG, Error, "CreateWidget without an owning game instance");
		return nullptr;
	}
	return CreateWithOuter(Owner, Owner, nullptr, Class, Name, Required);
}

UUserWidget* UUserWidget::CreateWidgetInstance(UWorld* Owner, UClass* Class, FName Name, UClass* Required)
{
	if (!Owner)
	{
		UE_LOG(LogUMG, Error, "CreateWidget without an owning world");
		return nullptr;
	}
	UGameInstance* GameInstance = Owner->GetGameInstance();
	// The game instance is preferred as outer, and the world stands in when it has none. The cast
	// gives both arms of the conditional a common pointer type.
	return CreateWithOuter(GameInstance ? static_cast<UObject*>(GameInstance) : Owner, GameInstance, nullptr, Class, Name, Required);
}

// Like the world overload, but the controller is also kept as owning player, and it becomes the
// outer when no game instance is found.
UUserWidget* UUserWidget::CreateWidgetInstance(APlayerController* Owner, UClass* Class, FName Name, UClass* Required)
{
	if (!Owner)
	{
		UE_LOG(LogUMG, Error, "CreateWidget without an owning player");
		return nullptr;
	}
	UWorld* World = Owner->GetWorld();
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	return CreateWithOuter(GameInstance ? static_cast<UObject*>(GameInstance) : Owner, GameInstance, Owner, Class, Name, Required);
}
