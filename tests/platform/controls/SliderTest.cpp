/*
 * Checks how a slider turns drags, clicks, arrow keys and direct calls into values, and which
 * messages it sends for them. NewSlider() gives it two messages: kMoving for changes during a drag
 * and kChanged for the finished change. Values() picks one kind out of the recorder's list, and
 * XOf() tells where to put the mouse for a value. The slider is read and set under its window's
 * lock, which is released before input is sent so that the window can handle it.
 */
#include "ControlsTest.h"

#include <interface/Slider.h>
#include <interface/StringView.h>

namespace {

constexpr uint32 kChanged = four_cc("chng");
constexpr uint32 kMoving = four_cc("movg");

using SliderTest = ControlsTest;

// Keeps the order of arrival, and leaves out messages of the other kind or without a "be:value".
std::vector<int32> Values(const std::vector<BMessage>& messages, uint32 what)
{
	std::vector<int32> values;
	for (const BMessage& message : messages) {
		int32 value = 0;
		if (message.what == what && message.FindInt32("be:value", &value) == B_OK)
			values.push_back(value);
	}
	return values;
}

// The x in the slider where `value` lies on its bar.
float XOf(BSlider* slider, int32 value)
{
	// With limits 1 and 30, value 1 lies at the bar's left edge, 30 at its right and 12 at 11/29
	// of its width. The limits must differ, or the division is by zero. Callers hold the window's
	// lock.
	int32 minimum, maximum;
	slider->GetLimits(&minimum, &maximum);
	const BRect bar = slider->BarFrame();
	return bar.left + bar.Width() * float(value - minimum) / float(maximum - minimum);
}

BSlider* NewSlider(BWindow* window, Recorder* recorder)
{
	BSlider* slider = new BSlider(BRect(10, 10, 205, 40), "slider",
		"Number of Fireworks:", new BMessage(kChanged), 1, 30, B_TRIANGLE_THUMB);
	slider->SetModificationMessage(new BMessage(kMoving));
	slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
	slider->SetHashMarkCount(30);
	slider->SetLimitLabels("1", "30");
	slider->SetTarget(recorder);
	window->Lock();
	window->FindView("content")->AddChild(slider);
	window->Unlock();
	return slider;
}

TEST_F(SliderTest, TheThumbFollowsADragAndTheMessageComesOnRelease)
{
	BWindow* window = NewWindow();
	BSlider* slider = NewSlider(window, recorder);
	window->Lock();
	const BPoint thumb = Middle(slider->ThumbFrame());
	const float y = thumb.y;
	window->Unlock();
	Press(slider, thumb);
	for (int32 value : {5, 12, 30}) {
		window->Lock();
		const float x = XOf(slider, value);
		window->Unlock();
		MoveTo(slider, BPoint(x, y));
		window->Lock();
		EXPECT_EQ(slider->Value(), value);
		window->Unlock();
	}
	// Beyond the end, the thumb stays at the limit.
	MoveTo(slider, BPoint(1000, y + 50));
	// Checked before the release: the drag alone must not send kChanged. The move past the end
	// left the value at 30, so it adds no kMoving either.
	EXPECT_TRUE(Values(recorder->Messages(), kChanged).empty());
	Release(slider, BPoint(1000, y + 50));
	EXPECT_EQ(Values(recorder->Messages(), kMoving), (std::vector<int32>{5, 12, 30}));
	EXPECT_EQ(Values(recorder->Messages(), kChanged), (std::vector<int32>{30}));
}

TEST_F(SliderTest, AClickOnTheBarMovesTheThumbThere)
{
	BWindow* window = NewWindow();
	BSlider* slider = NewSlider(window, recorder);
	window->Lock();
	const BPoint target(XOf(slider, 20), Middle(slider->BarFrame()).y);
	window->Unlock();
	Click(slider, target);
	window->Lock();
	EXPECT_EQ(slider->Value(), 20);
	window->Unlock();
	EXPECT_EQ(Values(recorder->Messages(), kChanged), (std::vector<int32>{20}));
	// The label above the bar is no place to grab it.
	Click(slider, BPoint(2, 2));
	// Still the one message from the first click.
	EXPECT_EQ(Values(recorder->Messages(), kChanged).size(), 1u);
}

TEST_F(SliderTest, ArrowKeysStepByTheIncrementWithinTheLimits)
{
	struct Case {
		const char* key;
		int32 start;
		int32 increment;
		int32 expected;
	};
	// Steps past a limit are cut off: 29 + 5 = 34 becomes 30, and 1 - 1 = 0 becomes 1.
	const Case cases[] = {
		{"\x1d", 10, 1, 11},  // right
		{"\x1e", 10, 1, 11},  // up
		{"\x1c", 10, 1, 9},   // left
		{"\x1f", 10, 1, 9},   // down
		{"\x1d", 10, 5, 15}, {"\x1d", 29, 5, 30},
		{"\x1c", 1, 1, 1},  // at the limit: nothing changes, nothing is sent
	};
	BWindow* window = NewWindow();
	BSlider* slider = NewSlider(window, recorder);
	Focus(slider);
	size_t sent = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "from " << c.start << " by " << c.increment);
		window->Lock();
		// Setting the value from code must send no kChanged, or the count checked below would be
		// too high.
		slider->SetValue(c.start);
		slider->SetKeyIncrementValue(c.increment);
		window->Unlock();
		Display().PressKey(c.key);
		Idle();
		window->Lock();
		EXPECT_EQ(slider->Value(), c.expected);
		window->Unlock();
		const std::vector<int32> values = Values(recorder->Messages(), kChanged);
		if (c.expected != c.start)
			sent++;
		// Stops the test on a mismatch, so back() is never called on an empty list.
		ASSERT_EQ(values.size(), sent);
		if (c.expected != c.start) {
			EXPECT_EQ(values.back(), c.expected);
		}
	}
}

TEST_F(SliderTest, ValuesAndLimitsAreKeptInOrder)
{
	struct Case {
		int32 minimum;
		int32 maximum;
		int32 value;
		int32 expected;
	};
	// With limits 100 and 1 the range becomes 1 to 100, so 150 ends at 100. Equal limits leave a
	// single value: 9 becomes 7.
	const Case cases[] = {
		{1, 100, 50, 50},
		{1, 100, 0, 1},
		{1, 100, 101, 100},
		{1, 100, INT32_MIN, 1},
		{100, 1, 150, 100},  // limits given the wrong way round
		{-5, 5, -7, -5},
		{7, 7, 9, 7},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " set to " << c.value);
		BSlider slider(BRect(0, 0, 195, 30), "slider", "", nullptr, c.minimum, c.maximum);
		slider.SetValue(c.value);
		EXPECT_EQ(slider.Value(), c.expected);
		int32 minimum, maximum;
		slider.GetLimits(&minimum, &maximum);
		EXPECT_LE(minimum, maximum);
	}
	BSlider slider(BRect(0, 0, 195, 30), "slider", "", nullptr, 1, 100);
	slider.SetValue(80);
	// Narrowing the range must also move the present value: 80 no longer fits in 10 to 50 and
	// becomes 50.
	slider.SetLimits(10, 50);
	EXPECT_EQ(slider.Value(), 50);
}

// A subclass draws its value label over the top right of the slider, as the panel's does.
TEST_F(SliderTest, TheLabelLeavesTheLineOfAChildViewFree)
{
	BWindow* window = NewWindow();
	BSlider* slider = NewSlider(window, recorder);
	window->Lock();
	// The text is empty, so the view should show only background, and any part of the slider's
	// label drawn there would show up. Its edges are inclusive, which makes it 31 columns by 14
	// rows, just what the loops below read.
	BStringView* value = new BStringView(BRect(110, 0, 140, 13), "sliderText", "");
	slider->AddChild(value);
	window->Unlock();
	Idle();
	window->Lock();
	// The pixels are indexed from the window's corner, so the child's corner is converted from
	// slider to window coordinates.
	const BPoint origin = slider->ConvertToWindow(BPoint(110, 0));
	const uint32 grey = slider->ViewColor().Pixel();
	window->Unlock();
	const Canvas pixels = Display().Pixels(window);
	for (int32 y = 0; y <= 13; y++) {
		for (int32 x = 0; x <= 30; x++)
			ASSERT_EQ(pixels.PixelAt(int32(origin.x) + x, int32(origin.y) + y), grey)
				<< x << "," << y;
	}
}

}  // namespace
