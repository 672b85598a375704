/*
 * Drives the panel's three colour slots through the picker, colour drops and drags, and checks the
 * swatches, the controls and the stored settings. Each test opens the panel on known settings,
 * acts through clicks, messages or pointer moves, and compares the outcome. A change in the picker
 * shows in the swatch at once but is stored only with OK, whereas a drop is stored directly. Slots
 * count from 1 and the helper arrays from 0, hence the `slot - 1` throughout.
 */
#include "PanelTest.h"

#include <interface/Alert.h>
#include <interface/ColorControl.h>

#include <cmath>
#include <string>

namespace {

// The pixel expected wherever no ring is drawn.
constexpr uint32 kPanelGrey = 0xd8d8d8;

// The nine channel values all differ, so a mix-up of slots or channels shows. The count of 17
// differs from the default 8, so a store that lost the other keys would show as well.
Settings ThreeColors()
{
	Settings stored;
	stored.color_one = {10, 20, 30, 255};
	stored.color_two = {40, 50, 60, 255};
	stored.color_three = {70, 80, 90, 255};
	stored.numfireworks = 17;
	return stored;
}

class ColorSlotTest : public PanelTest {
protected:
	// Opens the picker of `slot` with its button and returns its window.
	BWindow* OpenPicker(int slot)
	{
		ClickView(hostWindow, kColorButtons[slot - 1]);
		BWindow* picker = FindWindow("ColorSelector");
		// ASSERT_NE cannot be used in a function that returns a value, so the callers assert on
		// the pointer themselves.
		EXPECT_NE(picker, nullptr);
		return picker;
	}

	// Clicks a channel's ramp of the picker's colour control at its low or high end; the 32x8
	// layout lays the ramps out across.
	void ClickRamp(BWindow* picker, int32 channel, bool high)
	{
		// The views may be touched only under the window's lock, which is given back before the
		// click so that the window's thread can handle it.
		picker->Lock();
		BColorControl* control = dynamic_cast<BColorControl*>(picker->FindView("ColorChoose"));
		const BRect ramp = control->RampFrame(channel);
		const BPoint where =
			control->ConvertToWindow(BPoint(high ? ramp.right : ramp.left, MiddleOf(ramp).y));
		picker->Unlock();
		Click(picker, where);
	}
};

}  // namespace

TEST_F(ColorSlotTest, PickerOpensWithTheSlotColour)
{
	OpenPanel(ThreeColors());
	BWindow* picker = OpenPicker(2);
	ASSERT_NE(picker, nullptr);
	EXPECT_EQ(picker->Frame(), BRect(300, 300, 710, 450));
	EXPECT_EQ(picker->Feel(), B_MODAL_APP_WINDOW_FEEL);
	// The control packs red, green and blue into the upper three bytes and leaves the lowest 0:
	// 40, 50, 60 becomes 0x28323C00.
	EXPECT_EQ(ValueOf(picker, "ColorChoose"), int32((40u << 24) | (50u << 16) | (60u << 8)));
	ClickView(picker, "Cancel");
	EXPECT_EQ(FindWindow("ColorSelector"), nullptr);
	EXPECT_TRUE(NothingStored());
}

TEST_F(ColorSlotTest, SwatchFollowsThePickerAndCancelRestoresIt)
{
	OpenPanel(ThreeColors());
	BWindow* picker = OpenPicker(3);
	ASSERT_NE(picker, nullptr);
	ClickRamp(picker, 0, true);
	EXPECT_EQ(SwatchColor(3), make_color(255, 80, 90));
	ClickRamp(picker, 2, false);
	// The red from the first click must still be there: each click changes one channel of the
	// current colour, not of the one the picker opened with.
	EXPECT_EQ(SwatchColor(3), make_color(255, 80, 0));
	EXPECT_EQ(SwatchColor(1), make_color(10, 20, 30));
	EXPECT_TRUE(NothingStored());

	ClickView(picker, "Cancel");
	EXPECT_EQ(FindWindow("ColorSelector"), nullptr);
	// Cancel undoes both clicks and returns to the colour from before the picker opened.
	EXPECT_EQ(SwatchColor(3), make_color(70, 80, 90));
	EXPECT_TRUE(NothingStored());
}

TEST_F(ColorSlotTest, OkStoresThePickedColour)
{
	const Settings stored = ThreeColors();
	OpenPanel(stored);
	BWindow* picker = OpenPicker(1);
	ASSERT_NE(picker, nullptr);
	ClickRamp(picker, 1, true);
	ClickView(picker, "OK");
	EXPECT_EQ(FindWindow("ColorSelector"), nullptr);
	Settings expected = stored;
	// Only green moves, from 20 to 255. Comparing whole Settings also shows that no other key
	// changed.
	expected.color_one = {10, 255, 30, 255};
	EXPECT_EQ(Stored(), expected);
	EXPECT_EQ(SwatchColor(1), make_color(10, 255, 30));
}

TEST_F(ColorSlotTest, PickedBlackIsStoredAndShowsRandomOnceThePanelIsRebuilt)
{
	OpenPanel(ThreeColors());
	BWindow* picker = OpenPicker(2);
	ASSERT_NE(picker, nullptr);
	// Taking all three channels to their low end gives black.
	for (int32 channel = 0; channel < 3; channel++)
		ClickRamp(picker, channel, false);
	ClickView(picker, "OK");
	EXPECT_EQ(Stored().color_two, make_color(0, 0, 0, 255));
	// A colour from the picker leaves the box and the button alone.
	EXPECT_EQ(ValueOf(hostWindow, "RandTwo"), 0);
	EXPECT_TRUE(IsEnabled(hostWindow, "Color2Button"));

	// The rebuilt panel takes its state from the file, where black stands for a random colour, so
	// now the box is on and the button off.
	ReopenPanel();
	EXPECT_EQ(ValueOf(hostWindow, "RandTwo"), 1);
	EXPECT_FALSE(IsEnabled(hostWindow, "Color2Button"));
}

// Slot 9 does not exist. The picker must still open and close, while its colour reaches no swatch
// and no stored key.
TEST_F(ColorSlotTest, PickerMessagesForNoSlotChangeNothingButStillClose)
{
	const Settings stored = ThreeColors();
	OpenPanel(stored);
	for (const char* button : {"OK", "Cancel"}) {
		BMessage open(four_cc("fwcl"));
		open.AddInt8("colornum", 9);
		Send(open);
		BWindow* picker = FindWindow("ColorSelector");
		ASSERT_NE(picker, nullptr);
		// Moves the colour first, so that OK would have a change to store and Cancel one to undo.
		ClickRamp(picker, 0, true);
		ClickView(picker, button);
		EXPECT_EQ(FindWindow("ColorSelector"), nullptr) << button;
		for (int slot = 1; slot <= 3; slot++)
			EXPECT_EQ(SwatchColor(slot),
				make_color((stored.*kSlotColors[slot - 1]).red,
					(stored.*kSlotColors[slot - 1]).green, (stored.*kSlotColors[slot - 1]).blue));
		EXPECT_EQ(Stored(), stored);
	}
}

// A drop on a swatch, edges included, sets that slot.
struct DropCase {
	BPoint where;
	int slot;
};

void PrintTo(const DropCase& c, std::ostream* out)
{
	*out << "(" << c.where.x << ", " << c.where.y << ")";
}

class DropOnSwatchTest : public ColorSlotTest, public testing::WithParamInterface<DropCase> {};

TEST_P(DropOnSwatchTest, SetsTheSlotUnderThePoint)
{
	// The colours stay at their defaults, with red, green and blue all 0, so the checks of the box
	// and the button do not start from a slot that already has a colour.
	Settings stored;
	stored.numfireworks = 5;
	OpenPanel(stored);
	const int slot = GetParam().slot;
	DropColor(make_color(12, 34, 56), GetParam().where);
	// A point on a swatch names its slot, so the panel must not ask for one.
	ASSERT_EQ(FindWindow("Color Slot"), nullptr);
	Settings expected = stored;
	expected.*kSlotColors[slot - 1] = make_color(12, 34, 56, 255);
	EXPECT_EQ(Stored(), expected);
	EXPECT_EQ(ValueOf(hostWindow, kRandomBoxes[slot - 1]), 0);
	EXPECT_TRUE(IsEnabled(hostWindow, kColorButtons[slot - 1]));
	EXPECT_EQ(SwatchColor(slot), make_color(12, 34, 56));
}

INSTANTIATE_TEST_SUITE_P(Points, DropOnSwatchTest,
	testing::Values(DropCase{BPoint(105, 30), 1}, DropCase{BPoint(145, 55), 1},
		DropCase{BPoint(125, 72), 2}, DropCase{BPoint(105, 85), 2}, DropCase{BPoint(145, 90), 3},
		DropCase{BPoint(120, 115), 3}));

// Outside the swatches an alert asks which slot; its button index plus one is the slot.
class DropElsewhereTest : public ColorSlotTest, public testing::WithParamInterface<int> {};

// The parameter is the button's index: button 1 means slot 2, which is kSlotColors[1].
TEST_P(DropElsewhereTest, AlertChoosesTheSlot)
{
	const Settings stored = ThreeColors();
	OpenPanel(stored);
	// This point lies just under slot 1, whose drop cases reach down to y = 55, and above slot 2.
	DropColor(make_color(200, 100, 0), BPoint(125, 57));
	BAlert* alert = dynamic_cast<BAlert*>(FindWindow("Color Slot"));
	ASSERT_NE(alert, nullptr);
	EXPECT_STREQ(alert->Text(), "Which color are you trying to set?");
	EXPECT_EQ(alert->Type(), B_INFO_ALERT);
	ASSERT_TRUE(AnswerAlert("Color Slot", GetParam()));
	// The store follows the answer on another thread, so the file is read only once things are
	// idle.
	WaitIdle();
	Settings expected = stored;
	expected.*kSlotColors[GetParam()] = make_color(200, 100, 0, 255);
	EXPECT_EQ(Stored(), expected);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DropElsewhereTest, testing::Values(0, 1, 2));

// A dropped black turns the box on at once, unlike a picked black, which does so only after the
// panel is rebuilt.
TEST_F(ColorSlotTest, DroppedBlackMakesTheSlotRandom)
{
	const Settings stored = ThreeColors();
	OpenPanel(stored);
	DropColor(make_color(0, 0, 0), MiddleOf(SwatchOf(2)));
	Settings expected = stored;
	expected.color_two = make_color(0, 0, 0, 255);
	EXPECT_EQ(Stored(), expected);
	EXPECT_EQ(ValueOf(hostWindow, "RandTwo"), 1);
	EXPECT_FALSE(IsEnabled(hostWindow, "Color2Button"));
}

// A drop that carries no whole colour is not a colour drop.
class DropWithoutColorTest : public ColorSlotTest, public testing::WithParamInterface<int> {};

// The drop lands on a swatch, so only the missing colour can make the panel ignore it.
TEST_P(DropWithoutColorTest, IsIgnored)
{
	OpenPanel(ThreeColors());
	BMessage drop(B_PASTE);
	hostWindow->Lock();
	// The drop point travels in screen coordinates, and converting it needs the window's lock.
	drop.AddPoint("_drop_point_", Panel()->ConvertToScreen(MiddleOf(SwatchOf(1))));
	hostWindow->Unlock();
	const uint8 bytes[3] = {1, 2, 3};
	// 0 sends no colour entry at all, and 3 sends one byte less than an rgb_color holds. Larger
	// parameters would read past `bytes`.
	if (GetParam() > 0)
		drop.AddData("RGBColor", B_RGB_COLOR_TYPE, bytes, GetParam());
	Send(drop);
	EXPECT_EQ(FindWindow("Color Slot"), nullptr);
	EXPECT_EQ(SwatchColor(1), make_color(10, 20, 30));
	EXPECT_TRUE(NothingStored());
}

INSTANTIATE_TEST_SUITE_P(ColorBytes, DropWithoutColorTest, testing::Values(0, 3));

class DragFeedbackTest : public ColorSlotTest {
protected:
	// Across the ring's left and right sides at the swatch's middle height, clear of the round
	// corners and of the neighbouring rings, which overlap above and below.
	static std::vector<BPoint> RingPoints(int slot)
	{
		const BRect swatch = SwatchOf(slot);
		const float y = MiddleOf(swatch).y;
		std::vector<BPoint> points;
		// Offsets 1 to 3 cover the ring's full width: a left edge at x = 105 gives 104, 103 and
		// 102, with as many points on the right.
		for (float offset = 1; offset <= 3; offset++) {
			points.push_back(BPoint(swatch.left - offset, y));
			points.push_back(BPoint(swatch.right + offset, y));
		}
		return points;
	}

	// Also serves to check that there is no ring, by passing kPanelGrey as `pixel`.
	void ExpectRing(int slot, uint32 pixel)
	{
		for (BPoint where : RingPoints(slot))
			EXPECT_EQ(PanelPixel(where), pixel)
				<< "slot " << slot << " at " << where.x << "," << where.y;
		// The ring is three pixels wide.
		const BRect swatch = SwatchOf(slot);
		// The fourth pixel out must be plain panel again, which catches a ring that is too wide.
		EXPECT_EQ(PanelPixel(BPoint(swatch.left - 4, MiddleOf(swatch).y)), kPanelGrey);
		EXPECT_EQ(PanelPixel(BPoint(swatch.right + 4, MiddleOf(swatch).y)), kPanelGrey);
	}
};

TEST_F(DragFeedbackTest, RingFollowsThePointer)
{
	const Settings stored = ThreeColors();
	OpenPanel(stored);
	const rgb_color dragged = make_color(0, 200, 0);
	ColorSource source(dragged);
	// Lets the source window settle before the drag starts from it.
	WaitIdle();
	source.StartDrag(display);

	MovePointerTo(MiddleOf(SwatchOf(3)));
	ExpectRing(3, Pixel(dragged));
	ExpectRing(1, kPanelGrey);
	// Hovering marks the slot but does not change its colour.
	EXPECT_EQ(SwatchColor(3), make_color(70, 80, 90));

	// The corner belongs to the swatch, so the ring must jump here from slot 3.
	MovePointerTo(SwatchOf(1).LeftTop());
	ExpectRing(1, Pixel(dragged));
	ExpectRing(3, kPanelGrey);

	// Between two swatches no slot is under the pointer, so no ring may remain.
	MovePointerTo(BPoint(125, 57));
	ExpectRing(1, kPanelGrey);
	ExpectRing(2, kPanelGrey);
	ExpectRing(3, kPanelGrey);

	// Let go where no window is, so the panel gets no drop.
	display->ReleaseMouse(BPoint(900, 600));
	// Waits so that a drop wrongly delivered would have been handled before the check.
	WaitIdle();
	EXPECT_TRUE(NothingStored());
}

TEST_F(DragFeedbackTest, DragWithoutColourLeavesTheRingAsItWas)
{
	OpenPanel(ThreeColors());
	const rgb_color dragged = make_color(250, 0, 250);
	ColorSource source(dragged);
	WaitIdle();
	source.StartDrag(display);
	MovePointerTo(MiddleOf(SwatchOf(2)));
	// Establishes the ring through a real drag, so there is something for the next message to
	// disturb.
	ExpectRing(2, Pixel(dragged));

	BMessage plain(B_PASTE);
	plain.AddInt32("other", 1);
	hostWindow->Lock();
	// Called directly to bring a message without a colour over slot 3 while the real drag stays
	// over slot 2. The ring must neither move to slot 3 nor vanish.
	Panel()->MouseMoved(MiddleOf(SwatchOf(3)), B_INSIDE_VIEW, &plain);
	// Forces a redraw, so the pixels checked next show the panel's present state and not leftovers
	// of the last drawing.
	Panel()->Invalidate();
	hostWindow->Unlock();
	WaitIdle();
	ExpectRing(2, Pixel(dragged));
	ExpectRing(3, kPanelGrey);

	display->ReleaseMouse(BPoint(900, 600));
	WaitIdle();
	EXPECT_TRUE(NothingStored());
}
