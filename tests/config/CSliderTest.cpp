/*
 * Checks the fixed look of a CSlider and the text label in it that shows its value. The tests
 * build a slider without a window, find the label by its view name and read it after construction
 * or after SetValue and DrawSlider. The parameterized cases supply ranges, values and label texts.
 */
#include "config/CSlider.h"

#include <interface/StringView.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives nullptr when the child is missing or is no BStringView.
BStringView* LabelOf(CSlider& slider)
{
	return dynamic_cast<BStringView*>(slider.FindView("sliderText"));
}

}  // namespace

TEST(CSliderTest, HasTheFixedLook)
{
	CSlider slider(BRect(5, 125, 200, 155), "s", "Label:", nullptr, 1, 30, B_TRIANGLE_THUMB);
	EXPECT_EQ(slider.ResizingMode(), uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP));
	EXPECT_EQ(slider.Flags(), uint32(B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS));
	EXPECT_EQ(slider.HashMarks(), B_HASH_MARKS_BOTTOM);
	EXPECT_EQ(slider.BarColor(), make_color(200, 200, 245, 255));
	rgb_color fill;
	// An assertion that stops the test, because `fill` has no value to compare unless FillColor
	// set it.
	ASSERT_TRUE(slider.FillColor(&fill));
	EXPECT_EQ(fill, make_color(245, 200, 200, 255));
	EXPECT_EQ(slider.Style(), B_TRIANGLE_THUMB);
	BStringView* label = LabelOf(slider);
	ASSERT_NE(label, nullptr);
	// In the slider's own coordinates, so its position at 5, 125 plays no part.
	EXPECT_EQ(label->Frame(), BRect(110, 0, 140, 13));
	EXPECT_EQ(label->ResizingMode(), uint32(B_FOLLOW_TOP));
	EXPECT_EQ(label->Flags(), uint32(B_WILL_DRAW));
}

// The label shows the value the slider has at construction.
struct RangeCase {
	uint32 minimum;
	uint32 maximum;
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
	*out << c.minimum << ".." << c.maximum;
}

class CSliderRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(CSliderRangeTest, LabelShowsTheValueAtConstruction)
{
	CSlider slider(BRect(0, 0, 195, 30), "s", "", nullptr, GetParam().minimum, GetParam().maximum,
		B_BLOCK_THUMB);
	// The expected text comes from the slider itself, so the test fixes no starting value, only
	// that label and value agree.
	EXPECT_EQ(LabelOf(slider)->Text(), std::to_string(slider.Value()));
}

INSTANTIATE_TEST_SUITE_P(Ranges, CSliderRangeTest,
	testing::Values(RangeCase{1, 30}, RangeCase{5, 100}, RangeCase{0, 0}));

// After the owner sets a value, the label follows at the next DrawSlider, as a plain decimal.
struct FollowCase {
	int32 value;
	const char* shown;
};

void PrintTo(const FollowCase& c, std::ostream* out)
{
	*out << c.value;
}

class CSliderFollowTest : public testing::TestWithParam<FollowCase> {};

TEST_P(CSliderFollowTest, LabelFollowsAtTheNextDrawSlider)
{
	CSlider slider(BRect(0, 0, 195, 30), "s", "", nullptr, 1, 2000, B_BLOCK_THUMB);
	slider.SetValue(GetParam().value);
	// DrawSlider is called directly, as there is no window to ask for drawing.
	slider.DrawSlider();
	EXPECT_STREQ(LabelOf(slider)->Text(), GetParam().shown);
}

// 5000 lies above the maximum of 2000, so the value is clamped and the label must read 2000.
INSTANTIATE_TEST_SUITE_P(Values, CSliderFollowTest,
	testing::Values(FollowCase{17, "17"}, FollowCase{1999, "1999"}, FollowCase{1, "1"},
		FollowCase{5000, "2000"}));

// A label that already reads as the value is left as it is.
class CSliderUnchangedTest : public testing::TestWithParam<const char*> {};

// "07", " 7" and "7 " differ from "7" as text but equal 7 as numbers. They would be replaced if
// the slider compared strings, so their survival shows that it compares values.
TEST_P(CSliderUnchangedTest, LabelIsNotRewritten)
{
	CSlider slider(BRect(0, 0, 195, 30), "s", "", nullptr, 1, 30, B_BLOCK_THUMB);
	slider.SetValue(7);
	// Planted after SetValue, so that DrawSlider is the only step left that could rewrite it.
	LabelOf(slider)->SetText(GetParam());
	slider.DrawSlider();
	EXPECT_STREQ(LabelOf(slider)->Text(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, CSliderUnchangedTest, testing::Values("7", "07", " 7", "7 "));
