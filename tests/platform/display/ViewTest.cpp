/*
 * Checks the view tree without a real screen: the order of the attach and detach hooks, which
 * parents a view accepts, coordinate conversion, and how frames follow a resize. HookView writes
 * each hook it receives into a log owned by the test, which is then compared as a whole, so
 * missing, extra and misplaced calls all fail. Rectangles include their right and bottom edges, so
 * BRect(0, 0, 99, 99) is 100 pixels wide; the expected numbers depend on this.
 */
#include "HeadlessApp.h"

#include <interface/View.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// A copy of a view would delete its children twice.
static_assert(!std::is_copy_constructible_v<BHandler> && !std::is_copy_assignable_v<BHandler>);
static_assert(!std::is_copy_constructible_v<BView> && !std::is_copy_assignable_v<BView>);

// Each entry names the view and the hook, with " (no window)" added if Window() was already null
// at that moment. The log is only borrowed and must outlive the view, since hooks may still run
// while the window is taken down.
class HookView : public BView {
public:
	HookView(std::vector<std::string>* log, BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW)
		: BView(frame, name, resizingMode, flags), log(log)
	{
	}

	void AttachedToWindow() override { Note("AttachedToWindow", Window() != nullptr); }
	void AllAttached() override { Note("AllAttached", Window() != nullptr); }
	void DetachedFromWindow() override { Note("DetachedFromWindow", Window() != nullptr); }
	void AllDetached() override { Note("AllDetached", Window() != nullptr); }
	void FrameResized(float width, float height) override
	{
		log->push_back(std::string(Name()) + " FrameResized " + std::to_string(int(width)) + "x"
			+ std::to_string(int(height)));
	}

	void Note(const char* hook, bool inWindow)
	{
		log->push_back(std::string(Name()) + " " + hook + (inWindow ? "" : " (no window)"));
	}

	std::vector<std::string>* log;
};

class ViewTest : public HeadlessApp {};

// Attached and Detached hooks reach the parent before its child, while the All hooks reach the
// child first. The detach entries carry no "(no window)", so the window must still be reachable
// inside those hooks and be cleared only afterwards.
TEST_F(ViewTest, AttachAndDetachHooksRunParentsFirstThenChildrenFirst)
{
	std::vector<std::string> log;
	auto* window =
		new BWindow(BRect(0, 0, 99, 99), "hooks", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	auto* parent = new HookView(&log, BRect(0, 0, 50, 50), "parent");
	auto* child = new HookView(&log, BRect(0, 0, 10, 10), "child");
	parent->AddChild(child);
	// Joining a parent that is in no window must not call any hook; they come when the parent is
	// added to the window.
	EXPECT_TRUE(log.empty());
	window->AddChild(parent);
	EXPECT_EQ(child->Window(), window);
	EXPECT_EQ(child->Looper(), window);
	EXPECT_EQ(log,
		(std::vector<std::string>{"parent AttachedToWindow", "child AttachedToWindow",
			"child AllAttached", "parent AllAttached"}));
	log.clear();
	EXPECT_TRUE(window->RemoveChild(parent));
	EXPECT_EQ(log,
		(std::vector<std::string>{"parent DetachedFromWindow", "child DetachedFromWindow",
			"child AllDetached", "parent AllDetached"}));
	EXPECT_EQ(child->Window(), nullptr);
	EXPECT_EQ(child->Looper(), nullptr);
	EXPECT_FALSE(window->RemoveChild(parent));
	// Removal hands the view back to the caller, and deleting the parent deletes the child with
	// it.
	delete parent;
	Quit(window);
}

TEST_F(ViewTest, TheTreeRefusesCyclesAndSecondParents)
{
	// `a` and `other` live on the stack, so neither may end up with a parent that would delete it.
	// The others are on the heap and go with `a`.
	BView a(BRect(0, 0, 9, 9), "a", B_FOLLOW_NONE, 0);
	auto* b = new BView(BRect(0, 0, 9, 9), "b", B_FOLLOW_NONE, 0);
	auto* c = new BView(BRect(0, 0, 9, 9), "c", B_FOLLOW_NONE, 0);
	a.AddChild(b);
	b->AddChild(c);
	c->AddChild(&a);  // would make a cycle
	// A view as its own child is the shortest cycle.
	b->AddChild(b);
	BView other(BRect(0, 0, 9, 9), "other", B_FOLLOW_NONE, 0);
	other.AddChild(c);  // c already has a parent
	EXPECT_EQ(a.Parent(), nullptr);
	EXPECT_EQ(c->Parent(), b);
	EXPECT_EQ(other.CountChildren(), 0);
	EXPECT_EQ(a.FindView("c"), c);
	EXPECT_EQ(a.FindView("none"), nullptr);
	auto* d = new BView(BRect(0, 0, 9, 9), "d", B_FOLLOW_NONE, 0);
	// The second argument names the sibling to insert before, so the order becomes d, b.
	a.AddChild(d, b);
	EXPECT_EQ(a.ChildAt(0), d);
	EXPECT_EQ(d->NextSibling(), b);
	EXPECT_EQ(b->PreviousSibling(), d);
	EXPECT_EQ(b->NextSibling(), nullptr);
}

// Each step adds the view's left top: (1, 2) + (5, 7) = (6, 9) in the parent, + (10, 20) = (16,
// 29) in the window, + (300, 200) = (316, 229) on the screen. The conversions back subtract the
// same offsets.
TEST_F(ViewTest, CoordinatesConvertThroughParentsWindowAndScreen)
{
	auto* window = new BWindow(BRect(300, 200, 499, 399), "coordinates", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	auto* outer = new BView(BRect(10, 20, 109, 119), "outer", B_FOLLOW_NONE, 0);
	auto* inner = new BView(BRect(5, 7, 24, 26), "inner", B_FOLLOW_NONE, 0);
	outer->AddChild(inner);
	window->AddChild(outer);
	struct Case {
		const char* what;
		BPoint got;
		BPoint expected;
	};
	const Case cases[] = {
		{"to parent", inner->ConvertToParent(BPoint(1, 2)), BPoint(6, 9)},
		{"from parent", inner->ConvertFromParent(BPoint(6, 9)), BPoint(1, 2)},
		{"to window", inner->ConvertToWindow(BPoint(1, 2)), BPoint(16, 29)},
		{"from window", inner->ConvertFromWindow(BPoint(16, 29)), BPoint(1, 2)},
		{"to screen", inner->ConvertToScreen(BPoint(1, 2)), BPoint(316, 229)},
		{"from screen", inner->ConvertFromScreen(BPoint(316, 229)), BPoint(1, 2)},
		{"window to screen", window->ConvertToScreen(BPoint(0, 0)), BPoint(300, 200)},
		{"rect to screen", inner->ConvertToScreen(inner->Bounds()).LeftTop(), BPoint(315, 227)},
		{"rect from screen", inner->ConvertFromScreen(BRect(315, 227, 320, 230)).LeftTop(),
			BPoint(0, 0)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.got, c.expected);
	}
	EXPECT_EQ(inner->Bounds(), BRect(0, 0, 19, 19));
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 199, 199));
	EXPECT_EQ(window->Frame(), BRect(300, 200, 499, 399));
	window->MoveTo(50, 60);
	// Follows the moved window at once: 50 + 10 + 5 = 65 and 60 + 20 + 7 = 87.
	EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(65, 87));
	Quit(window);
}

TEST_F(ViewTest, ResizingModesFollowTheParentsEdges)
{
	// The parent grows by 40 x 20; each child keeps the distances its rule names.
	struct Case {
		uint32 mode;
		BRect expected;
	};
	// Following the right or bottom edge shifts the child by the full 40 or 20, following both
	// opposite edges stretches it by that much, and centring shifts it by half, 20 and 10.
	// B_FOLLOW_NONE acts like left and top.
	const Case cases[] = {
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
		{B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 69, 49)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 69, 29)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 29, 49)},
		{B_FOLLOW_ALL_SIDES, BRect(10, 10, 69, 49)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(30, 20, 49, 39)},
		{B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(50, 10, 69, 29)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.mode);
		// A fresh parent for each case, so that growth does not add up.
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
		auto* child = new BView(BRect(10, 10, 29, 29), "child", c.mode, 0);
		parent.AddChild(child);
		parent.ResizeBy(40, 20);
		EXPECT_EQ(child->Frame(), c.expected);
	}
}

TEST_F(ViewTest, ResizingAWindowResizesItsViewsAndTellsThoseThatAskForFrameEvents)
{
	std::vector<std::string> log;
	auto* window =
		new BWindow(BRect(0, 0, 99, 49), "resize", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	auto* all = new HookView(&log, BRect(0, 0, 99, 49), "all", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS);
	auto* quiet = new HookView(&log, BRect(0, 0, 99, 49), "quiet", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(all);
	window->AddChild(quiet);
	// Removes the entries of the attach hooks, leaving only what the resize causes.
	log.clear();
	window->ResizeTo(149, 79);
	EXPECT_EQ(all->Frame(), BRect(0, 0, 149, 79));
	EXPECT_EQ(quiet->Frame(), BRect(0, 0, 149, 79));
	// The right edge 149 is inclusive, so the canvas is 150 wide; likewise 79 gives 80.
	EXPECT_EQ(window->GetCanvas()->Width(), 150);
	EXPECT_EQ(window->GetCanvas()->Height(), 80);
	// Both views were resized, but only the one with B_FRAME_EVENTS is told, and just once.
	EXPECT_EQ(log, (std::vector<std::string>{"all FrameResized 149x79"}));
	Quit(window);
}

}  // namespace
