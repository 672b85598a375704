/*
 * Turns mouse and key input into a value between two limits and draws the slider from that value.
 * Positions are not stored: the bar's frame follows from the label, the children and the hash
 * marks, and the thumb's from the bar and the value. ValueToX and XToValue translate between the
 * two scales. A drag runs from MouseDown through MouseMoved to MouseUp, held together by tracking
 * and grabOffset.
 */
#include <interface/Slider.h>

#include <app/Message.h>
#include <interface/ControlLook.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBarHeight = 4;
constexpr float kHashLength = 2;
// The thumb's half width, which is also how far the bar's ends stay from the view's edges.
constexpr float kThumbHalf = 5;

float LineHeight(const BFont& font)
{
	font_height height;
	font.GetHeight(&height);
	// Rounded up to whole pixels: 9.3 above and 2.4 below the baseline make 12.
	return std::ceil(height.ascent + height.descent);
}

BFont SmallFont(const BFont& font)
{
	BFont small = font;
	small.SetSize(ControlLook::smallTextSize);
	return small;
}

}  // namespace

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  minValue(std::min(minValue, maxValue)),
	  maxValue(std::max(minValue, maxValue)),
	  style(thumbType)
{
	// Starts at 0, or at the limit nearest to it: limits 10 to 50 start at 10. The this-> picks
	// the ordered members, not the parameters of the same names, which may be swapped.
	BControl::SetValue(std::clamp(0, this->minValue, this->maxValue));
}

BSlider::~BSlider() = default;

void BSlider::Draw(BRect updateRect)
{
	DrawSlider();
}

void BSlider::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	const BRect thumb = ThumbFrame();
	BRect bar = BarFrame();
	// The bar is only 4 high, so a margin of 5 around it also counts as a hit.
	bar.InsetBy(-kThumbHalf, -kThumbHalf);
	if (thumb.Contains(where)) {
		// Remembers how far from its centre the thumb was taken, so it does not jump. Taken 3 to
		// the right, it later follows where.x - 3.
		grabOffset = where.x - ValueToX(Value());
	} else if (bar.Contains(where)) {
		grabOffset = 0;
		// The value jumps to the click at once, and the modification message goes out if that
		// changes it.
		SetValueFromUser(XToValue(where.x));
	} else {
		return;
	}
	tracking = true;
	SetMouseEventMask(B_POINTER_EVENTS);
	Invalidate();
}

void BSlider::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (tracking)
		SetValueFromUser(XToValue(where.x - grabOffset));
}

void BSlider::MouseUp(BPoint where)
{
	if (!tracking)
		return;
	tracking = false;
	Invalidate();
	// Sent at the end of a drag even when the value is back where it began.
	Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	int32 step = 0;
	if (IsEnabled() && numBytes == 1) {
		if (bytes[0] == B_LEFT_ARROW || bytes[0] == B_DOWN_ARROW)
			step = -keyIncrement;
		else if (bytes[0] == B_RIGHT_ARROW || bytes[0] == B_UP_ARROW)
			step = keyIncrement;
	}
	if (step == 0) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	// Added in 64 bits, since a value near the int32 limit plus the step could overflow. At 95
	// with a step of 10 and a maximum of 100, the target is 100.
	const int32 target = int32(std::clamp(int64(Value()) + step, int64(minValue), int64(maxValue)));
	// At a limit the key is used up, but no message is sent.
	if (target == Value())
		return;
	// Not through SetValueFromUser, so a key sends the message alone and not the modification
	// message.
	SetValue(target);
	Invoke();
}

void BSlider::SetValue(int32 newValue)
{
	BControl::SetValue(std::clamp(newValue, minValue, maxValue));
}

void BSlider::SetLimits(int32 minimum, int32 maximum)
{
	minValue = std::min(minimum, maximum);
	maxValue = std::max(minimum, maximum);
	// Brings the present value inside the new limits: 80 becomes 50 when they are now 0 to 50.
	SetValue(Value());
	Invalidate();
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != nullptr)
		*minimum = minValue;
	if (maximum != nullptr)
		*maximum = maxValue;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	hashMarks = where;
	Invalidate();
}

void BSlider::SetHashMarkCount(int32 count)
{
	hashMarkCount = std::max(count, int32(0));
	Invalidate();
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	minLimitLabel = minLabel ? minLabel : "";
	maxLimitLabel = maxLabel ? maxLabel : "";
	Invalidate();
}

void BSlider::SetBarColor(rgb_color color)
{
	barColor = color;
	Invalidate();
}

void BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
	useFillColor = useFill;
	if (color != nullptr)
		fillColor = *color;
	Invalidate();
}

bool BSlider::FillColor(rgb_color* color) const
{
	if (color != nullptr)
		*color = fillColor;
	return useFillColor;
}

void BSlider::SetModificationMessage(BMessage* message)
{
	// The previous message is deleted; nullptr turns these notices off.
	modificationMessage.reset(message);
}

void BSlider::SetKeyIncrementValue(int32 increment)
{
	// A step of 0 would make KeyDown take the arrows for keys that are not its own.
	keyIncrement = std::max(increment, int32(1));
}

void BSlider::DrawSlider()
{
	DrawBar();
	DrawHashMarks();
	DrawThumb();
	DrawFocusMark();
	DrawText();
}

void BSlider::DrawBar()
{
	const bool enabled = IsEnabled();
	const BRect bar = BarFrame();
	SetHighColor(enabled ? barColor : ControlLook::Faded(barColor));
	FillRect(bar);
	if (useFillColor) {
		SetHighColor(enabled ? fillColor : ControlLook::Faded(fillColor));
		// Ends at the same rounded x as the thumb's centre, so the two stay together.
		FillRect(BRect(bar.left, bar.top, std::round(ValueToX(Value())), bar.bottom));
	}
	SetHighColor(ControlLook::BorderColor(enabled));
	// One pixel outside the bar, so the border does not cover the fill.
	StrokeRect(bar.InsetByCopy(-1, -1));
}

void BSlider::DrawHashMarks()
{
	// A single mark would also divide by zero below, where the spacing uses the count less one.
	if (hashMarkCount < 2 || hashMarks == B_HASH_MARKS_NONE)
		return;
	const BRect bar = BarFrame();
	SetHighColor(ControlLook::BorderColor(IsEnabled()));
	for (int32 i = 0; i < hashMarkCount; i++) {
		// Five marks on a bar of width 100 stand 0, 25, 50, 75 and 100 from its left end.
		const float x = std::round(bar.left + bar.Width() * float(i) / float(hashMarkCount - 1));
		// The locations are bits, so B_HASH_MARKS_BOTH (3) passes both tests.
		if (hashMarks & B_HASH_MARKS_TOP)
			StrokeLine(BPoint(x, bar.top - 2 - kHashLength), BPoint(x, bar.top - 2));
		if (hashMarks & B_HASH_MARKS_BOTTOM)
			StrokeLine(BPoint(x, bar.bottom + 2), BPoint(x, bar.bottom + 1 + kHashLength));
	}
}

void BSlider::DrawThumb()
{
	const bool enabled = IsEnabled();
	const BRect thumb = ThumbFrame();
	if (style == B_BLOCK_THUMB) {
		ControlLook::DrawButtonFace(this, thumb, enabled, tracking);
		// A groove down the middle, to grip by.
		SetHighColor(ControlLook::BorderColor(enabled));
		StrokeLine(BPoint((thumb.left + thumb.right) / 2, thumb.top + 3),
			BPoint((thumb.left + thumb.right) / 2, thumb.bottom - 3));
		return;
	}
	const BPoint tip((thumb.left + thumb.right) / 2, thumb.top);
	SetHighColor(tracking ? ControlLook::pressedFace
			: enabled     ? ControlLook::face
						  : ControlLook::panel);
	FillTriangle(tip, thumb.LeftBottom(), thumb.RightBottom());
	SetHighColor(ControlLook::BorderColor(enabled));
	StrokeTriangle(tip, thumb.LeftBottom(), thumb.RightBottom());
}

void BSlider::DrawFocusMark()
{
	if (!IsFocus())
		return;
	const BRect thumb = ThumbFrame();
	SetHighColor(ControlLook::focus);
	if (style == B_BLOCK_THUMB) {
		StrokeRoundRect(thumb, 3, 3);
		return;
	}
	const BPoint tip((thumb.left + thumb.right) / 2, thumb.top);
	StrokeTriangle(tip, thumb.LeftBottom(), thumb.RightBottom());
	// A second line under the base makes the mark heavier there.
	StrokeLine(thumb.LeftBottom() + BPoint(0, 1), thumb.RightBottom() + BPoint(0, 1));
}

void BSlider::DrawText()
{
	const bool enabled = IsEnabled();
	const BRect bounds = Bounds();
	DrawLabel();
	if (minLimitLabel.empty() && maxLimitLabel.empty())
		return;
	BFont font;
	GetFont(&font);
	const BFont small = SmallFont(font);
	font_height height;
	small.GetHeight(&height);
	// Under the marks; when the view is short, descenders give way before capitals do (glyphs
	// sit on the row above their baseline).
	const float baseline =
		std::floor(std::min(bounds.bottom + 1, HashMarksBottom() + 1 + height.ascent));
	// Set before StringWidth is called, so that the right label is measured in the font it is
	// drawn in. The view's own font is put back at the end.
	SetFont(&small);
	SetHighColor(ControlLook::TextColor(enabled));
	DrawString(minLimitLabel.c_str(), BPoint(bounds.left, baseline));
	DrawString(maxLimitLabel.c_str(),
		BPoint(std::floor(bounds.right + 1 - StringWidth(maxLimitLabel.c_str())), baseline));
	SetFont(&font);
}

BRect BSlider::LabelFrame() const
{
	const BRect bounds = Bounds();
	BFont font;
	GetFont(&font);
	if (LabelSize() > 0)
		font.SetSize(LabelSize());
	// The label gives way to children on its line (a value label, say).
	BRect frame(bounds.left, bounds.top, bounds.right, bounds.top + LineHeight(font) - 1);
	for (int32 i = 0; i < CountChildren(); i++) {
		// A child starting at x 120 ends the label at 116. One that starts at the label's own left
		// edge does not shorten it.
		const BRect child = ChildAt(i)->Frame();
		if (child.Intersects(frame) && child.left > frame.left)
			frame.right = std::min(frame.right, child.left - 4);
	}
	return frame;
}

BRect BSlider::BarFrame() const
{
	const BRect bounds = Bounds();
	float top = bounds.top + 1;
	if (Label()[0] != '\0')
		top = LabelFrame().bottom + 2;
	// Below the children on the label's line too, border and all.
	for (int32 i = 0; i < CountChildren(); i++) {
		const BRect child = ChildAt(i)->Frame();
		// With the bar due at 16, a child reaching from 2 to 18 pushes it down to 20.
		if (child.top < top)
			top = std::max(top, child.bottom + 2);
	}
	if (hashMarks & B_HASH_MARKS_TOP)
		top += kHashLength + 1;
	// Half a thumb plus one pixel is kept free at each end, so the thumb stays inside the view at
	// both limits.
	return BRect(bounds.left + kThumbHalf + 1, top, bounds.right - kThumbHalf - 1,
		top + kBarHeight - 1);
}

BRect BSlider::HashMarksFrame() const
{
	const BRect bar = BarFrame();
	const float top = (hashMarks & B_HASH_MARKS_TOP) ? bar.top - 2 - kHashLength : bar.top;
	return BRect(bar.left, top, bar.right, HashMarksBottom());
}

BRect BSlider::ThumbFrame() const
{
	const BRect bar = BarFrame();
	const float x = std::round(ValueToX(Value()));
	if (style == B_BLOCK_THUMB)
		return BRect(x - kThumbHalf, bar.top - 3, x + kThumbHalf, bar.bottom + 3);
	// The triangle's tip lies inside the bar and its base hangs 4 below it, while the block
	// reaches 3 past the bar on both sides.
	return BRect(x - kThumbHalf, bar.top + 1, x + kThumbHalf, bar.bottom + 4);
}

float BSlider::HashMarksBottom() const
{
	const BRect bar = BarFrame();
	return (hashMarks & B_HASH_MARKS_BOTTOM) ? bar.bottom + 1 + kHashLength : bar.bottom;
}

float BSlider::ValueToX(int32 value) const
{
	const BRect bar = BarFrame();
	// Equal limits would divide by zero; the thumb then rests at the left end.
	if (maxValue == minValue)
		return bar.left;
	// With limits 0 to 50 and a bar of width 100 from x 6, the value 20 lies at 46. The
	// differences are taken in 64 bits because the full int32 range does not fit in 32.
	return bar.left
		+ float(double(int64(value) - minValue) / double(int64(maxValue) - minValue) * bar.Width());
}

int32 BSlider::XToValue(float x) const
{
	const BRect bar = BarFrame();
	// Positions beyond the bar's ends count as the ends, so a drag may leave the view.
	const double fraction =
		bar.Width() > 0 ? std::clamp((x - bar.left) / bar.Width(), 0.0f, 1.0f) : 0;
	// The reverse of ValueToX, rounded to the nearest value: on the same bar, x 46.9 gives 20.45
	// and so 20.
	return int32(minValue + std::llround(fraction * double(int64(maxValue) - minValue)));
}

void BSlider::SetValueFromUser(int32 newValue)
{
	// Several pixels may map to one value; moving among them sends nothing.
	if (newValue == Value())
		return;
	SetValue(newValue);
	if (modificationMessage)
		Invoke(modificationMessage.get());
}
