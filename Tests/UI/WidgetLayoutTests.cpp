/*
 * Checks the path from a content class's JSON layout to what ends up on screen. The first test
 * feeds anchors, offset and size straight into the arrange function. The other two build a widget
 * class from JSON, create the widget, put it in the viewport and paint the viewport into a list of
 * draw elements. What they compare is that list: element order, boxes, text and layers. Since
 * painting reads bound values afresh, a test changes a source and must paint again before it can
 * see the effect.
 */
#include "UITestFixtures.h"
#include "Components/CanvasPanel.h"
#include "Components/ProgressBar.h"
#include "Components/TextBlock.h"
#include "Engine/ContentClass.h"
#include "Engine/GameViewportClient.h"
#include "Slate/ViewportWidgetPainter.h"
#include "Widgets/SConstraintCanvas.h"

using FWidgetLayoutTest = FUITest;
using EElement = FSlateDrawElement::EElementType;

namespace
{
// A loading screen as content makes it: a backdrop, a title bound to a
// string, a bar bound to a float property and one bound to a content variable.
const char* LoadingScreenJson = R"({
  "Class": "Class",
  "Parent": "/Script/UITests.TestHudWidget",
  "Variables": {"Ratio": {"Type": "float", "Default": 0.5}},
  "Defaults": {
    "Title": "Loading",
    "Elements": [
      {"Type": "Image", "Name": "Backdrop", "Anchors": {"Minimum": {"X": 0, "Y": 0}, "Maximum": {"X": 1, "Y": 1}},
       "Size": {"X": 0, "Y": 0}, "Color": {"R": 0, "G": 0, "B": 0, "A": 1}},
      {"Type": "TextBlock", "Name": "TitleText", "Anchors": {"Minimum": {"X": 0.5, "Y": 0.5}, "Maximum": {"X": 0.5, "Y": 0.5}},
       "Position": {"X": -100, "Y": -60}, "Size": {"X": 200, "Y": 40}, "FontSize": 32, "Binding": "Title"},
      {"Type": "ProgressBar", "Name": "Progress", "Anchors": {"Minimum": {"X": 0.25, "Y": 0.75}, "Maximum": {"X": 0.75, "Y": 0.75}},
       "Size": {"X": 0, "Y": 20}, "Color": {"R": 0.2, "G": 0.6, "B": 1, "A": 1}, "Binding": "LoadProgress"},
      {"Type": "ProgressBar", "Name": "VariableBar", "Position": {"X": 10, "Y": 10}, "Size": {"X": 100, "Y": 10}, "Binding": "Ratio"}
    ]
  }
})";

// Returns a new list on each call, so nothing from an earlier paint remains. A list already held
// does not change when the widget does.
FSlateWindowElementList PaintViewport(const UGameViewportClient& Viewport)
{
	FSlateWindowElementList List;
	FViewportWidgetPainter::Paint(Viewport, List);
	return List;
}

// Gives the first match in draw order, or null when no text element holds exactly this string. The
// pointer goes into List, so it is valid only until that list is destroyed or painted again.
const FSlateDrawElement* FindText(const FSlateWindowElementList& List, const char* Text)
{
	for (const FSlateDrawElement& E : List.GetDrawElements())
		if (E.ElementType == EElement::Text && E.Text == Text) return &E;
	return nullptr;
}

// Compares position and size but not the tint, which callers check separately where it matters.
void ExpectBox(const FSlateDrawElement& E, double X, double Y, double W, double H)
{
	EXPECT_EQ(E.ElementType, EElement::Box);
	EXPECT_DOUBLE_EQ(E.Position.X, X);
	EXPECT_DOUBLE_EQ(E.Position.Y, Y);
	EXPECT_DOUBLE_EQ(E.Size.X, W);
	EXPECT_DOUBLE_EQ(E.Size.Y, H);
}
}

TEST(FConstraintCanvasTest, ChildrenArePlacedByAnchorsOffsetAndSize)
{
	const FSlateRect Parent(100.0f, 50.0f, 500.0f, 250.0f); // 400 x 200 at (100, 50)
	struct FCase
	{
		const char* What;
		FAnchors Anchors;
		FVector2D Position, Size;
		FSlateRect Expected;
	};
	// On each axis the anchors pick a span of the parent, Position shifts it and Size is added to
	// its length. Last case: x runs from 100 + 0.25 * 400 = 200 to 100 + 0.75 * 400 = 400 with
	// nothing added; y starts at 250 - 30 = 220 and, as both y anchors are equal, gets its whole
	// height of 20 from Size, ending at 240.
	const FCase Cases[] = {
		{"top-left point", FAnchors(0.0f, 0.0f), {10, 20}, {30, 40}, {110, 70, 140, 110}},
		{"centre point, centred by a negative offset", FAnchors(0.5f, 0.5f), {-15, -5}, {30, 10}, {285, 145, 315, 155}},
		{"stretched over the parent", FAnchors(0.0f, 0.0f, 1.0f, 1.0f), {0, 0}, {0, 0}, {100, 50, 500, 250}},
		{"stretched across, inset and given a height", FAnchors(0.25f, 1.0f, 0.75f, 1.0f), {0, -30}, {0, 20}, {200, 220, 400, 240}},
	};
	for (const FCase& C : Cases) EXPECT_EQ(SConstraintCanvas::ArrangeChild(Parent, C.Anchors, C.Position, C.Size), C.Expected) << C.What;
}

TEST_F(FWidgetLayoutTest, ContentLoadingScreenPaintsItsBoundValues)
{
	UClass* Class = MakeContentWidgetClass("WBP_LoadingScreen", LoadingScreenJson);
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(Log.Errors(), 0);
	UTestHudWidget* W = CreateWidget<UTestHudWidget>(GameInstance, Class);
	ASSERT_NE(W, nullptr);
	ASSERT_EQ(W->GetRootWidget()->GetChildrenCount(), 4);
	// The inherited Title member takes its value from the class's "Defaults", which the text
	// element's binding then reads.
	EXPECT_EQ(W->Title, "Loading");
	W->LoadProgress = 0.25f;
	// This plain Slate widget sits below the loading screen and must add no element, or the count
	// and indices below would shift.
	Viewport->AddViewportWidgetContent(MakeShared<SWidget>(), 0); // nothing to draw
	W->AddToViewport(1000);

	FSlateWindowElementList List = PaintViewport(*Viewport);
	// Backdrop, title, bar background and fill, variable bar background and fill.
	ASSERT_EQ(List.Num(), 6);
	// E refers into List, so it may be used only until List is assigned the next paint.
	const auto& E = List.GetDrawElements();
	// Anchors 0 to 1 with zero size cover the whole viewport, which is 1920 x 1080 here.
	ExpectBox(E[0], 0, 0, 1920, 1080);
	EXPECT_EQ(E[0].Tint, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
	ASSERT_EQ(E[1].ElementType, EElement::Text);
	EXPECT_EQ(E[1].Text, "Loading");
	// Centre anchors plus the offset: 0.5 * 1920 - 100 = 860 and 0.5 * 1080 - 60 = 480.
	EXPECT_DOUBLE_EQ(E[1].Position.X, 860.0);
	EXPECT_DOUBLE_EQ(E[1].Position.Y, 480.0);
	EXPECT_FLOAT_EQ(E[1].FontSize, 32.0f);
	// The bar starts at 0.25 * 1920 = 480 and 0.75 * 1080 = 810 and spans half the width, 960. Its
	// fill is the same box cut to LoadProgress: 0.25 * 960 = 240.
	ExpectBox(E[2], 480, 810, 960, 20);
	ExpectBox(E[3], 480, 810, 240, 20);
	EXPECT_EQ(E[3].Tint, FLinearColor(0.2f, 0.6f, 1.0f, 1.0f));
	// The fill of the bar bound to Ratio, whose default of 0.5 gives half of 100. Its background
	// is E[4].
	ExpectBox(E[5], 10, 10, 50, 10);
	for (int32 I = 0; I < List.Num(); ++I) EXPECT_EQ(E[I].LayerId, I);

	// Bound values follow their sources at the next paint; the bar clamps.
	W->LoadProgress = 1.5f;
	W->Title = "Almost there";
	// Ratio exists only as a content variable with no C++ member, so it is set by name and from
	// text.
	ASSERT_TRUE(FContentClass::SetVariableText(W, FName("Ratio"), "0.125"));
	List = PaintViewport(*Viewport);
	ASSERT_EQ(List.Num(), 6);
	// 1.5 is held to 1, so the fill is as wide as the background; Ratio at 0.125 gives 0.125 * 100
	// = 12.5.
	ExpectBox(List.GetDrawElements()[3], 480, 810, 960, 20);
	ExpectBox(List.GetDrawElements()[5], 10, 10, 12.5, 10);
	EXPECT_NE(FindText(List, "Almost there"), nullptr);

	// An empty bar draws only its background; a collapsed element draws nothing.
	W->LoadProgress = 0.0f;
	W->GetWidgetFromName(FName("Backdrop"))->SetVisibility(ESlateVisibility::Collapsed);
	List = PaintViewport(*Viewport);
	// Six elements less the fill of the empty bar and the backdrop leave four, and the title moves
	// up to index 0.
	ASSERT_EQ(List.Num(), 4);
	EXPECT_EQ(List.GetDrawElements()[0].ElementType, EElement::Text);

	// A child added to the shown layout draws, and leaves with RemoveFromParent.
	UTextBlock* Late = NewObject<UTextBlock>(W);
	Late->SetText("late");
	Late->SetPosition(FVector2D(5.0, 6.0));
	W->GetRootWidget()->AddChild(Late);
	List = PaintViewport(*Viewport);
	const FSlateDrawElement* LateText = FindText(List, "late");
	ASSERT_NE(LateText, nullptr);
	EXPECT_DOUBLE_EQ(LateText->Position.X, 5.0);
	// The new child was added last, so it gets the topmost layer.
	EXPECT_EQ(LateText->LayerId, List.Num() - 1);
	Late->RemoveFromParent();
	EXPECT_EQ(Late->GetParent(), nullptr);
	EXPECT_EQ(FindText(PaintViewport(*Viewport), "late"), nullptr);
	EXPECT_TRUE(W->IsInViewport()); // a child leaving is not the user widget leaving

	W->RemoveFromParent();
	// The plain widget from the start is still in the viewport, but it draws nothing.
	EXPECT_EQ(PaintViewport(*Viewport).Num(), 0);
}

TEST_F(FWidgetLayoutTest, MalformedElementsAreLoggedAndTheRestIsBuilt)
{
	UClass* Class = MakeContentWidgetClass("WBP_Broken", R"({
  "Class": "Class",
  "Parent": "/Script/UITests.TestHudWidget",
  "Defaults": {
    "Title": "text, not a number",
    "Elements": [
      {"Type": "Spinner", "Name": "Spin"},
      {"Type": "TextBlock", "Name": "Caption", "Text": "Hello"},
      {"Type": "ProgressBar", "Name": "NoSource", "Binding": "NoSuchValue", "Percent": 0.5, "Size": {"X": 100, "Y": 10}},
      {"Type": "ProgressBar", "Name": "WrongType", "Binding": "Title"},
      {"Type": "UserWidget", "Name": "Nested"},
      {"Type": "Image", "Name": "Tinted", "Binding": "LoadProgress"},
      {"Name": "Untyped"}
    ]
  }
})");
	ASSERT_NE(Class, nullptr);
	UUserWidget* W = CreateWidget(GameInstance, Class);
	ASSERT_NE(W, nullptr);

	std::vector<std::string> Built;
	for (UWidget* Child : W->GetRootWidget()->GetAllChildren()) Built.push_back(*Child->GetName());
	// Elements without a known type are dropped, while those with a bad binding are still built
	// without it. The survivors keep the order they have in the content.
	EXPECT_EQ(Built, (std::vector<std::string>{"Caption", "NoSource", "WrongType", "Tinted"}));

	const char* Path = "/Game/UI/WBP_Broken.WBP_Broken_C";
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {Path, "Elements[0]", "unknown element type 'Spinner'"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {Path, "Elements[2]", "bad binding 'NoSuchValue'"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {Path, "Elements[3]", "bad binding 'Title'", "not a number"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {Path, "Elements[4]", "unknown element type 'UserWidget'"}), 1);
	// LoadProgress is a valid source for a progress bar, so this error comes from binding it on an
	// Image.
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {Path, "Elements[5]", "bad binding"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {Path, "Elements[6]", "no element type"}), 1);
	// The total shows that nothing else was reported, in particular nothing for the valid Caption
	// at index 1.
	EXPECT_EQ(Log.Errors(), 6);

	// A bar whose binding failed keeps its own percent.
	W->AddToViewport(0);
	FSlateWindowElementList List = PaintViewport(*Viewport);
	EXPECT_NE(FindText(List, "Hello"), nullptr);
	// NoSource is 100 wide with a percent of 0.5, so its fill must be 50 x 10. Its background is
	// 100 wide and cannot match by mistake.
	bool bHalfFill = false;
	for (const FSlateDrawElement& E : List.GetDrawElements())
		bHalfFill |= E.ElementType == EElement::Box && E.Size.X == 50.0 && E.Size.Y == 10.0;
	EXPECT_TRUE(bHalfFill);
	EXPECT_FLOAT_EQ(Cast<UProgressBar>(W->GetWidgetFromName(FName("NoSource")))->GetPercent(), 0.5f);
}
