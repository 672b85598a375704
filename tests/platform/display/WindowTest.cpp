#include "HeadlessApp.h"

#include <app/Message.h>
#include <interface/View.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// A view that records its hooks as text lines ("Draw", "MouseDown 3,4", ...), shared by every
// view of a test so the order across views shows.
struct Journal {
	std::mutex mutex;
	std::vector<std::string> lines;

	void Add(std::string line)
	{
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back(std::move(line));
	}
	std::vector<std::string> Take()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return std::exchange(lines, {});
	}
};

std::string Point(BPoint p)
{
	return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

class JournalView : public BView {
public:
	JournalView(Journal* journal, BRect frame, const char* name, uint32 flags = B_WILL_DRAW,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP)
		: BView(frame, name, resizingMode, flags), journal(journal)
	{
	}

	void Draw(BRect) override { journal->Add(std::string(Name()) + " Draw"); }
	void MouseDown(BPoint where) override { journal->Add(std::string(Name()) + " MouseDown " + Point(where)); }
	void MouseUp(BPoint where) override { journal->Add(std::string(Name()) + " MouseUp " + Point(where)); }
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		journal->Add(std::string(Name()) + " KeyDown " + std::string(bytes, size_t(numBytes)));
	}

	Journal* journal;
};

class WindowTest : public HeadlessApp {};

TEST_F(WindowTest, AShownWindowPaintsItsViewsInTheirViewColours)
{
	auto* window = new BWindow(BRect(100, 50, 139, 79), "colours", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	auto* back = new BView(BRect(0, 0, 39, 29), "back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(216, 216, 216);
	auto* inner = new BView(BRect(10, 5, 19, 14), "inner", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	inner->SetViewColor(255, 0, 0);
	back->AddChild(inner);
	window->AddChild(back);
	Shown(window);

	Canvas pixels = display->Pixels(window);
	ASSERT_EQ(pixels.Width(), 40);
	ASSERT_EQ(pixels.Height(), 30);
	EXPECT_EQ(pixels.PixelAt(0, 0), 0xd8d8d8u);
	EXPECT_EQ(pixels.PixelAt(9, 5), 0xd8d8d8u);
	EXPECT_EQ(pixels.PixelAt(10, 5), 0xff0000u);
	EXPECT_EQ(pixels.PixelAt(19, 14), 0xff0000u);
	EXPECT_EQ(pixels.PixelAt(20, 14), 0xd8d8d8u);
	EXPECT_EQ(pixels.PixelAt(39, 29), 0xd8d8d8u);
	Quit(window);
}

TEST_F(WindowTest, AClickReachesTheDeepestViewInItsOwnCoordinates)
{
	Journal journal;
	auto* window = new BWindow(BRect(200, 100, 299, 199), "clicks", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	auto* outer = new JournalView(&journal, BRect(10, 10, 89, 89), "outer");
	auto* inner = new JournalView(&journal, BRect(20, 20, 39, 39), "inner");
	outer->AddChild(inner);
	window->AddChild(outer);
	Shown(window);
	journal.Take();

	display->Click(OnScreen(window, BPoint(35, 32)));
	display->WaitUntilIdle();
	display->Click(OnScreen(window, BPoint(12, 80)));
	display->WaitUntilIdle();
	display->Click(BPoint(5, 5));  // outside every window
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(), (std::vector<std::string>{"inner MouseDown 5,2", "inner MouseUp 5,2",
								  "outer MouseDown 2,70", "outer MouseUp 2,70"}));
	Quit(window);
}

} // namespace
