#include "UITestFixtures.h"
#include "Components/CanvasPanel.h"
#include "Components/ProgressBar.h"
#include "Components/TextBlock.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "Slate/SObjectWidget.h"
#include "UObject/GCObject.h"
#include <algorithm>

using FUserWidgetTest = FUITest;

namespace
{
std::vector<int32> ZOrders(const UGameViewportClient& Viewport)
{
	std::vector<int32> Out;
	for (const UGameViewportClient::FViewportContent& C : Viewport.GetViewportContent()) Out.push_back(C.ZOrder);
	return Out;
}

// A content widget class counting its "Construct" and "Destruct" events.
const char* CountingWidget(const char* Parent)
{
	static std::string Json;
	Json = std::string(R"({"Class": "Class", "Parent": ")") + Parent + R"(",
  "Events": {"Construct": [{"Call": "NoteConstruct"}], "Destruct": [{"Call": "NoteDestruct"}]}})";
	return Json.c_str();
}
}

TEST_F(FUserWidgetTest, CreateWidgetForEachOwnerKindKnowsItsGameAndWorld)
{
	UWorld* World = Harness->GetWorld();
	UTestHudWidget* ByGame = CreateWidget<UTestHudWidget>(GameInstance, UTestHudWidget::StaticClass());
	ASSERT_NE(ByGame, nullptr);
	EXPECT_EQ(ByGame->GetOuter(), GameInstance);
	EXPECT_EQ(ByGame->GetGameInstance(), GameInstance);
	EXPECT_EQ(ByGame->GetWorld(), World);
	EXPECT_EQ(ByGame->GetGameViewportClient(), Viewport);
	EXPECT_EQ(ByGame->GetOwningPlayer(), nullptr);
	ASSERT_NE(ByGame->GetRootWidget(), nullptr);
	EXPECT_FALSE(ByGame->IsConstructed()); // nothing displayed yet
	EXPECT_FALSE(ByGame->IsInViewport());

	// The user widget's instancing flags reach every subclass; abstract does not.
	for (UClass* C : {UUserWidget::StaticClass(), UTestHudWidget::StaticClass(), UTestKeepAliveWidget::StaticClass()})
	{
		EXPECT_TRUE(C->HasAnyClassFlags(CLASS_EditInlineNew)) << *C->GetName();
		EXPECT_TRUE(C->HasAnyClassFlags(CLASS_DefaultToInstanced)) << *C->GetName();
	}
	EXPECT_TRUE(UUserWidget::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_FALSE(UTestHudWidget::StaticClass()->HasAnyClassFlags(CLASS_Abstract));

	UUserWidget* ByWorld = CreateWidget(World, UTestHudWidget::StaticClass(), FName("HudFromWorld"));
	ASSERT_NE(ByWorld, nullptr);
	EXPECT_EQ(ByWorld->GetFName(), FName("HudFromWorld"));
	EXPECT_EQ(ByWorld->GetGameInstance(), GameInstance);

	APlayerController* Player = World->GetFirstPlayerController();
	ASSERT_NE(Player, nullptr);
	UTestHudWidget* ByPlayer = CreateWidget<UTestHudWidget>(Player, UTestHudWidget::StaticClass());
	ASSERT_NE(ByPlayer, nullptr);
	EXPECT_EQ(ByPlayer->GetOwningPlayer(), Player);
	EXPECT_EQ(ByPlayer->GetGameInstance(), GameInstance);
	EXPECT_EQ(ByPlayer->GetWorld(), World);
	EXPECT_EQ(Log.Errors(), 0);
}

TEST_F(FUserWidgetTest, CreateWidgetRefusesWhatIsNoConcreteUserWidget)
{
	UClass* Counting = MakeContentWidgetClass("WBP_Refuse", CountingWidget("/Script/UITests.TestHudWidget"));
	ASSERT_NE(Counting, nullptr);
	struct FCase
	{
		const char* What;
		UClass* Class;
		const char* Logged;
	};
	const FCase Cases[] = {
		{"no class", nullptr, "without a widget class"},
		{"an actor class", AActor::StaticClass(), "not a user widget class"},
		{"the user widget base", UUserWidget::StaticClass(), "abstract"},
		{"an abstract subclass", UTestAbstractWidget::StaticClass(), "abstract"},
	};
	for (const FCase& C : Cases)
	{
		const int32 Before = Log.Count(ELogVerbosity::Error, {C.Logged});
		EXPECT_EQ(CreateWidget(GameInstance, C.Class), nullptr) << C.What;
		EXPECT_EQ(Log.Count(ELogVerbosity::Error, {C.Logged}), Before + 1) << C.What;
	}
	// A class of another branch than the one asked for.
	EXPECT_EQ(CreateWidget<UTestKeepAliveWidget>(GameInstance, UTestHudWidget::StaticClass()), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"not a TestKeepAliveWidget"}), 1);
	EXPECT_EQ(CreateWidget(static_cast<UGameInstance*>(nullptr), UTestHudWidget::StaticClass()), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"without an owning game instance"}), 1);

	// A content class derived from a concrete widget is concrete, and TSubclassOf converts.
	TSubclassOf<UUserWidget> Sub = Counting;
	UTestHudWidget* W = CreateWidget<UTestHudWidget>(GameInstance, Sub);
	ASSERT_NE(W, nullptr);
	EXPECT_EQ(W->GetClass(), Counting);
}

TEST_F(FUserWidgetTest, TakeWidgetMakesOneSlateWidgetAndConstructsOnce)
{
	UClass* Class = MakeContentWidgetClass("WBP_Take", CountingWidget("/Script/UITests.TestHudWidget"));
	ASSERT_NE(Class, nullptr);
	UTestHudWidget* W = CreateWidget<UTestHudWidget>(GameInstance, Class);
	ASSERT_NE(W, nullptr);
	EXPECT_FALSE(W->GetCachedWidget().IsValid());
	EXPECT_EQ(W->Constructs, 0);

	TSharedRef<SWidget> First = W->TakeWidget();
	TSharedRef<SWidget> Second = W->TakeWidget();
	EXPECT_TRUE(First == Second);
	EXPECT_TRUE(W->GetCachedWidget() == First.ToSharedPtr());
	EXPECT_EQ(W->Constructs, 1);
	EXPECT_TRUE(W->IsConstructed());
	// The Slate widget points back at its user widget.
	const SObjectWidget* Object = dynamic_cast<const SObjectWidget*>(&First.Get());
	ASSERT_NE(Object, nullptr);
	EXPECT_EQ(Object->GetWidgetObject(), W);
	EXPECT_EQ(First->GetTypeAsString(), "WBP_Take_C");
}

TEST_F(FUserWidgetTest, AddToViewportAndRemoveFromParentKeepTheViewportOrdered)
{
	UClass* Class = MakeContentWidgetClass("WBP_Order", CountingWidget("/Script/UITests.TestHudWidget"));
	ASSERT_NE(Class, nullptr);
	UTestHudWidget* A = CreateWidget<UTestHudWidget>(GameInstance, Class);
	UTestHudWidget* B = CreateWidget<UTestHudWidget>(GameInstance, Class);
	ASSERT_TRUE(A && B);
	// Content handed to the viewport directly, as a loading screen is.
	TSharedRef<SWidget> Loading = MakeShared<SWidget>();
	Viewport->AddViewportWidgetContent(Loading, 1000);

	A->AddToViewport(10);
	B->AddToViewport(5);
	EXPECT_EQ(ZOrders(*Viewport), (std::vector<int32>{5, 10, 1000}));
	EXPECT_TRUE(Viewport->GetViewportContent()[0].Widget == B->TakeWidget());
	EXPECT_TRUE(A->IsInViewport() && B->IsInViewport());
	EXPECT_EQ(A->Constructs, 1);

	// Adding again moves it to the new z-order without constructing again.
	A->AddToViewport(2);
	EXPECT_EQ(ZOrders(*Viewport), (std::vector<int32>{2, 5, 1000}));
	EXPECT_EQ(A->Constructs, 1);

	A->RemoveFromParent();
	EXPECT_FALSE(A->IsInViewport());
	EXPECT_EQ(ZOrders(*Viewport), (std::vector<int32>{5, 1000}));
	EXPECT_EQ(A->Destructs, 1);
	EXPECT_FALSE(A->IsConstructed());
	EXPECT_EQ(B->Destructs, 0);

	// Not in a viewport any more: nothing happens.
	A->RemoveFromParent();
	EXPECT_EQ(A->Destructs, 1);
	EXPECT_EQ(Viewport->GetViewportContent().Num(), 2);

	// Shown again: constructed again, same Slate widget.
	TSharedRef<SWidget> Before = A->TakeWidget();
	A->AddToViewport(7);
	EXPECT_TRUE(A->TakeWidget() == Before);
	EXPECT_EQ(A->Constructs, 2);
	EXPECT_EQ(ZOrders(*Viewport), (std::vector<int32>{5, 7, 1000}));

	// Taken out the way it came in, as a loading screen is; a second time finds nothing.
	Viewport->RemoveViewportWidgetContent(Loading);
	Viewport->RemoveViewportWidgetContent(Loading);
	EXPECT_EQ(ZOrders(*Viewport), (std::vector<int32>{5, 7}));

	const auto Added = TraceNamed("WidgetAdded");
	const auto Removed = TraceNamed("WidgetRemoved");
	// The viewport traces what it is handed, also content that is no user widget.
	ASSERT_EQ(Added.size(), 5u);
	EXPECT_EQ(Added[0]["class"], "SWidget");
	EXPECT_EQ(Added[0]["zorder"], 1000);
	EXPECT_EQ(Added[1]["class"], "WBP_Order_C");
	EXPECT_EQ(Added[1]["zorder"], 10);
	EXPECT_EQ(Added[4]["zorder"], 7);
	// Moving a widget to another z-order is no removal.
	ASSERT_EQ(Removed.size(), 2u);
	EXPECT_EQ(Removed[0]["class"], "WBP_Order_C");
	EXPECT_EQ(Removed[0]["zorder"], 2);
	EXPECT_EQ(Removed[1]["class"], "SWidget");
	EXPECT_EQ(Removed[1]["zorder"], 1000);
	EXPECT_TRUE(Added[0].contains("audio"));
}

TEST_F(FUserWidgetTest, LevelChangeDestructsWidgetsInTheViewportUnlessTheySkipTheStep)
{
	UClass* Plain = MakeContentWidgetClass("WBP_Plain", CountingWidget("/Script/UITests.TestHudWidget"));
	UClass* Keep = MakeContentWidgetClass("WBP_Keep", CountingWidget("/Script/UITests.TestKeepAliveWidget"));
	ASSERT_TRUE(Plain && Keep);
	UTestHudWidget* Shown = CreateWidget<UTestHudWidget>(GameInstance, Plain);
	UTestHudWidget* NotShown = CreateWidget<UTestHudWidget>(GameInstance, Plain);
	UTestKeepAliveWidget* KeptOn = CreateWidget<UTestKeepAliveWidget>(GameInstance, Keep);
	UTestKeepAliveWidget* KeptOff = CreateWidget<UTestKeepAliveWidget>(GameInstance, Keep);
	ASSERT_TRUE(Shown && NotShown && KeptOn && KeptOff);
	KeptOff->bKeepAlive = false;

	// Holding the Slate widgets keeps the user widgets through the level change's collection.
	std::vector<TSharedRef<SWidget>> Held{Shown->TakeWidget(), NotShown->TakeWidget(), KeptOn->TakeWidget(), KeptOff->TakeWidget()};
	Shown->AddToViewport(3);
	// The loading-screen way: straight into the viewport.
	Viewport->AddViewportWidgetContent(KeptOn->TakeWidget(), 1000);
	Viewport->AddViewportWidgetContent(KeptOff->TakeWidget(), 1000);
	// Content of the viewport without a user widget goes with the level.
	Viewport->AddViewportWidgetContent(MakeShared<SWidget>(), 5);
	ASSERT_EQ(Viewport->GetViewportContent().Num(), 4);

	ASSERT_TRUE(Harness->OpenMap("/Game/Maps/L_B"));
	EXPECT_EQ(Shown->Destructs, 1);
	EXPECT_FALSE(Shown->IsConstructed());
	EXPECT_EQ(NotShown->Destructs, 0);
	EXPECT_TRUE(NotShown->IsConstructed());
	// The engine asked both loading screens; only the one without the switch ran
	// the base step, which takes the widget out of the viewport.
	EXPECT_EQ(KeptOn->NativeDestructCalls, 1);
	EXPECT_EQ(KeptOn->Destructs, 0);
	EXPECT_TRUE(KeptOn->IsConstructed());
	EXPECT_EQ(KeptOff->NativeDestructCalls, 1);
	EXPECT_EQ(KeptOff->Destructs, 1);
	ASSERT_EQ(Viewport->GetViewportContent().Num(), 1);
	EXPECT_TRUE(Viewport->GetViewportContent()[0].Widget == KeptOn->TakeWidget());
	EXPECT_TRUE(KeptOn->IsInViewport());

	const auto Removed = TraceNamed("WidgetRemoved");
	ASSERT_EQ(Removed.size(), 3u);
	std::vector<int32> Z;
	for (const auto& J : Removed) Z.push_back(J["zorder"].get<int32>());
	std::sort(Z.begin(), Z.end());
	EXPECT_EQ(Z, (std::vector<int32>{3, 5, 1000}));

	// A second level change asks only the one still shown; the switch turned off
	// then lets it go.
	KeptOn->bKeepAlive = false;
	ASSERT_TRUE(Harness->OpenMap("/Game/Maps/L_A"));
	EXPECT_EQ(Shown->Destructs, 1);
	EXPECT_EQ(KeptOff->Destructs, 1);
	EXPECT_EQ(KeptOn->Destructs, 1);
	EXPECT_EQ(Viewport->GetViewportContent().Num(), 0);
}

TEST_F(FUserWidgetTest, AWidgetShownOnlyByTheViewportLivesUntilItLeaves)
{
	TWeakObjectPtr<UUserWidget> Weak = CreateWidget(GameInstance, UTestHudWidget::StaticClass());
	ASSERT_TRUE(Weak.IsValid());
	Weak->AddToViewport(1);
	CollectGarbage();
	ASSERT_TRUE(Weak.IsValid());
	EXPECT_TRUE(Weak->IsInViewport());

	Weak->RemoveFromParent();
	CollectGarbage();
	EXPECT_FALSE(Weak.IsValid());
}
