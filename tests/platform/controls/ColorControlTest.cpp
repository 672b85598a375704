/*
 * Checks a colour control through each way a user can change or take its colour: clicks and drags
 * on the ramps, typing in the number fields, and dragging the swatch to another window. The
 * fixture puts one control in a window and targets it at the recorder, so a test can compare the
 * colour the control holds with the packed values it sent. Input helpers must be called without
 * the window lock, while reads of the control's state mostly take it. One test reads the value
 * without the lock on purpose, from a second thread.
 */
#include "ControlsTest.h"

#include <interface/ColorControl.h>
#include <interface/TextControl.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr uint32 kColorChanged = four_cc("coch");

// Keeps what is dropped on it.
class DropTarget : public BView {
public:
	DropTarget(BRect frame) : BView(frame, "drop", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW) {}

	// Runs on the thread of the window that holds the view, while Drops() is called from the
	// test's thread; the mutex guards the list between the two. Messages that were not dropped go
	// on to BView.
	void MessageReceived(BMessage* message) override
	{
		if (message->WasDropped()) {
			std::lock_guard<std::mutex> lock(mutex);
			drops.push_back(*message);
		} else {
			BView::MessageReceived(message);
		}
	}

	// Returns a copy made under the mutex, so the caller can look through it without holding
	// anything.
	std::vector<BMessage> Drops()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return drops;
	}

private:
	std::mutex mutex;
	std::vector<BMessage> drops;
};

class ColorControlTest : public ControlsTest {
protected:
	void SetUp() override
	{
		// Has to come first: it creates the recorder that the control is targeted at below.
		ControlsTest::SetUp();
		window = NewWindow(BRect(300, 300, 710, 450));
		control = Add(window,
			new BColorControl(BPoint(5, 5), B_CELLS_32x8, 10, "ColorChoose",
				new BMessage(kColorChanged)));
		control->SetTarget(recorder);
	}

	// Where on ramp `channel` the user clicks for `level`.
	BPoint PointFor(int32 channel, uint8 level)
	{
		window->Lock();
		const BRect ramp = control->RampFrame(channel);
		window->Unlock();
		// Width() is right minus left, so level 0 falls on the first pixel and 255 on the last. On
		// a ramp from 0 to 319, level 128 gives round(128 * 319 / 255) = 160. Such a ramp has more
		// pixels than there are levels, so neighbouring levels land on different pixels.
		return BPoint(ramp.left + std::round(level * ramp.Width() / 255), Middle(ramp).y);
	}

	rgb_color Color()
	{
		window->Lock();
		const rgb_color color = control->ValueAsColor();
		window->Unlock();
		return color;
	}

	size_t Sent() { return recorder->Messages().size(); }

	BWindow* window = nullptr;
	BColorControl* control = nullptr;
};

TEST_F(ColorControlTest, TheCellLayoutSetsTheArea)
{
	window->Lock();
	// 32 x 8 cells of 10 pixels: three ramps across 320 x 80.
	EXPECT_EQ(control->RampFrame(0), BRect(0, 0, 319, 25));
	EXPECT_EQ(control->RampFrame(2).bottom, 79);
	// The whole control, placed at x = 5, has to end inside the window, which is 410 wide.
	EXPECT_LT(control->Frame().right, 410);
	window->Unlock();
	// A tall layout runs its ramps downwards.
	BColorControl tall(BPoint(0, 0), B_CELLS_4x64, 5, "tall");
	// 64 cells of 5 pixels make 320 pixels, 0 to 319. The 4 cells across make 20 pixels that the
	// three ramps share, so one ramp is narrower than that.
	EXPECT_EQ(tall.RampFrame(0).Height(), 319);
	EXPECT_LT(tall.RampFrame(0).Width(), 20);
}

TEST_F(ColorControlTest, TheMouseReachesEveryCornerAndColoursBetween)
{
	const rgb_color targets[] = {
		make_color(0, 0, 0),
		make_color(255, 255, 255),
		make_color(255, 0, 0),
		make_color(0, 255, 0),
		make_color(0, 0, 255),
		make_color(203, 0, 51),
		make_color(1, 254, 128),
		make_color(37, 99, 173),
	};
	window->Lock();
	// Differs from the first target in all three channels, so each of the first three clicks
	// changes something.
	control->SetValue(make_color(10, 20, 30));
	window->Unlock();
	for (const rgb_color& target : targets) {
		SCOPED_TRACE(testing::Message()
			<< int(target.red) << "," << int(target.green) << "," << int(target.blue));
		const uint8 levels[3] = {target.red, target.green, target.blue};
		for (int32 channel = 0; channel < 3; channel++) {
			const size_t sent = Sent();
			const rgb_color before = Color();
			const uint8 was[3] = {before.red, before.green, before.blue};
			// A click on the level a channel already has sends nothing. Going from white to (255,
			// 0, 0), the red click is silent and the green and blue clicks send one message each.
			const bool changes = levels[channel] != was[channel];
			Click(control, PointFor(channel, levels[channel]));
			EXPECT_EQ(Sent(), sent + (changes ? 1 : 0));
		}
		EXPECT_EQ(Color(), make_color(target.red, target.green, target.blue, 255));
		window->Lock();
		// The packed value holds red in the top byte, then green, then blue, and zero in the
		// lowest: (203, 0, 51) is 0xCB003300. The cast keeps a red of 128 or more from being
		// compared as a negative number.
		EXPECT_EQ(uint32(control->Value()),
			(uint32(target.red) << 24) | (uint32(target.green) << 16) | (uint32(target.blue) << 8));
		window->Unlock();
	}
}

TEST_F(ColorControlTest, DraggingOnARampSendsEveryChange)
{
	// Green is 0 already, so the press itself sends nothing and the list below begins with 40.
	Press(control, PointFor(1, 0));
	for (uint8 level : {40, 41, 41, 200})
		MoveTo(control, PointFor(1, level));
	// Off the end of the ramp the level stays at its end, and the drag keeps its channel.
	MoveTo(control, BPoint(-100, 70));
	// The release is where the last move ended, so it adds no message. The height of 70 belongs to
	// the third ramp, yet the drag goes on setting green.
	Release(control, BPoint(-100, 70));
	std::vector<uint8> greens;
	for (const BMessage& message : recorder->Messages()) {
		int32 value = 0;
		message.FindInt32("be:value", &value);
		// Green sits in bits 16 to 23; the shift brings it down and the cast to 8 bits cuts off
		// red.
		greens.push_back(uint8(uint32(value) >> 16));
	}
	EXPECT_EQ(greens, (std::vector<uint8>{40, 41, 200, 0}));
}

TEST_F(ColorControlTest, TheNumberFieldsSetTheirChannelAsTheyAreTyped)
{
	struct Case {
		const char* field;
		const char* typed;
		bool enter;
		rgb_color expected;
		const char* shown;
	};
	// The cases build on each other: each expected colour keeps the channels that earlier cases
	// set, so their order matters.
	const Case cases[] = {
		{"_red", "200", true, make_color(200, 20, 30), "200"},
		{"_green", "0", true, make_color(200, 0, 30), "0"},
		{"_blue", "300", true, make_color(200, 0, 255), "255"},  // taken at the nearest end
		// The number counts as it is typed, the rest never: Enter shows the value again.
		{"_red", "12ab", true, make_color(12, 0, 255), "12"},
		{"_green", "", true, make_color(12, 0, 255), "0"},
		// Without Enter, as when the user goes straight to a picker's OK.
		{"_blue", "77", false, make_color(12, 0, 77), "77"},
	};
	window->Lock();
	control->SetValue(make_color(10, 20, 30));
	window->Unlock();
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.field << " <- " << c.typed);
		window->Lock();
		BTextControl* field = dynamic_cast<BTextControl*>(control->FindView(c.field));
		window->Unlock();
		ASSERT_NE(field, nullptr);
		const rgb_color before = Color();
		const size_t sent = Sent();
		Focus(field);
		// Ctrl+A and backspace empty the field first, so the typed text replaces the old number
		// instead of being added to it. For the case that types nothing, the field is simply left
		// empty.
		Display().PressKey("a", B_CONTROL_KEY);
		Display().PressKey("\x08");
		Display().TypeText(c.typed);
		if (c.enter)
			Display().PressKey("\n");
		Idle();
		const rgb_color expected =
			make_color(c.expected.red, c.expected.green, c.expected.blue, 255);
		EXPECT_EQ(Color(), expected);
		window->Lock();
		EXPECT_STREQ(field->Text(), c.shown);
		window->Unlock();
		// Every change the user made was sent, the last one with the colour as it is now; text
		// that changed nothing sent nothing.
		const std::vector<BMessage> messages = recorder->Messages();
		// Only tests whether anything was sent, not how much, because typing 200 can pass through
		// 2 and 20 on its way. The first case changes the colour, so there is a last message to
		// look at in the later ones too.
		ASSERT_EQ(messages.size() > sent, !(expected == before));
		int32 last = 0;
		messages.back().FindInt32("be:value", &last);
		// Shifting out the low byte leaves the 24 colour bits: (12, 0, 255) compares as 0x0C00FF.
		EXPECT_EQ(uint32(last) >> 8,
			(uint32(Color().red) << 16) | (uint32(Color().green) << 8) | Color().blue);
	}
}

TEST_F(ColorControlTest, TheColourCanBeDraggedOutAndDropped)
{
	window->Lock();
	control->SetValue(make_color(203, 0, 51));
	const BPoint swatch = Middle(control->SwatchFrame());
	window->Unlock();
	// Lies below the first window, which ends at y = 450, so the drop has to cross from one window
	// to another.
	BWindow* panel = NewWindow(BRect(100, 500, 299, 699));
	DropTarget* target = Add(panel, new DropTarget(BRect(20, 20, 120, 120)));

	Press(control, swatch);
	// Moves a little within the control's coordinates while the button is down, then goes on in
	// screen coordinates, since the target is in another window.
	MoveTo(control, swatch + BPoint(10, 10));
	const BPoint drop = ScreenPoint(target, BPoint(50, 40));
	Display().MoveMouse(drop);
	Display().ReleaseMouse(drop);
	Idle();

	const std::vector<BMessage> drops = target->Drops();
	ASSERT_EQ(drops.size(), 1u);
	EXPECT_EQ(drops[0].what, uint32(B_PASTE));
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(drops[0].FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size), B_OK);
	// The copy below reads four bytes, so the size must be right before it runs.
	ASSERT_EQ(size, 4);
	rgb_color dropped;
	std::memcpy(&dropped, data, 4);
	EXPECT_EQ(dropped, make_color(203, 0, 51, 255));
	BPoint where;
	ASSERT_EQ(drops[0].FindPoint("_drop_point_", &where), B_OK);
	// The drop point is in screen coordinates: 100 + 20 + 50 = 170 across and 500 + 20 + 40 = 560
	// down.
	EXPECT_EQ(where, drop);
	// Dragging the colour out does not change it.
	EXPECT_TRUE(recorder->Messages().empty());
}

TEST_F(ColorControlTest, TheValueCanBeReadFromAnotherThreadWhileTheUserDrags)
{
	std::atomic<bool> stop = false;
	std::atomic<uint32> lowBytes = 0;
	std::thread reader([&] {
		while (!stop) {
			// Wrong bits from any read stay set, so one check after the join covers them all. The
			// low byte should be zero, and alpha XOR 255 is zero only for an alpha of 255. The
			// reader takes no window lock, as that would keep it from running alongside the drag.
			lowBytes |= uint32(control->Value()) & 0xff;
			lowBytes |= control->ValueAsColor().alpha ^ 255;
		}
	});
	Press(control, PointFor(0, 0));
	// Eighteen levels, from 0 to 255 in steps of 15.
	for (int32 level = 0; level <= 255; level += 15)
		MoveTo(control, PointFor(0, uint8(level)));
	Release(control, PointFor(0, 255));
	// Must be set before the join, or the reader would loop for ever.
	stop = true;
	reader.join();
	EXPECT_EQ(lowBytes, 0u);
	EXPECT_EQ(Color().red, 255);
}

TEST_F(ColorControlTest, PackedValuesDropTheLowByte)
{
	const struct {
		int32 set;
		rgb_color color;
	} cases[] = {
		{int32(0xff000000u), make_color(255, 0, 0, 255)},
		{int32(0x123456ffu), make_color(0x12, 0x34, 0x56, 255)},
		{0x000000ff, make_color(0, 0, 0, 255)},
	};
	// Never added to a window, so there is no window to lock around these calls.
	BColorControl loose(BPoint(0, 0), B_CELLS_32x8, 10, "loose");
	for (const auto& c : cases) {
		loose.SetValue(c.set);
		EXPECT_EQ(uint32(loose.Value()) & 0xff, 0u);
		EXPECT_EQ(loose.ValueAsColor(), c.color);
	}
	// An alpha of 0 is not kept either: the colour reads back as opaque.
	loose.SetValue(make_color(1, 2, 3, 0));
	EXPECT_EQ(loose.ValueAsColor(), make_color(1, 2, 3, 255));
}

}  // namespace
