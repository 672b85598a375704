/*
 * Lets the user choose a colour with three ramps, three number fields and a swatch that can be
 * dragged out. The control's value is the one store of the colour, and the ramps, swatch and
 * fields all show what it holds. Ramp clicks and typed numbers both pass through
 * SetChannelFromUser to SetColorFromUser, which sets the value and invokes only if the colour
 * changed. SetValue refreshes the fields but does not itself invoke.
 */
#include <interface/ColorControl.h>

#include <app/Message.h>
#include <interface/ControlLook.h>
#include <interface/TextControl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

// The column beside the cell area: the swatch, then the three number fields.
constexpr float kColumnGap = 8;
constexpr float kColumnWidth = 72;
constexpr float kSwatchHeight = 14;
constexpr float kFieldHeight = 20;
constexpr float kFieldGap = 2;
// 14 + 3 * (2 + 20) = 80.
constexpr float kColumnHeight = kSwatchHeight + 3 * (kFieldGap + kFieldHeight);
constexpr float kDragThreshold = 3;

constexpr uint32 kFieldChanged = 0x5F434346;  // '_CCF'

constexpr const char* kFieldNames[3] = {"_red", "_green", "_blue"};
constexpr const char* kFieldLabels[3] = {"R:", "G:", "B:"};

int32 Pack(rgb_color color)
{
	// Red takes the top byte and the lowest stays 0, so 255, 128, 0 becomes 0xFF800000. Alpha is
	// dropped. ValueAsColor is the reverse and has to keep the same order.
	return int32(
		(uint32(color.red) << 24) | (uint32(color.green) << 16) | (uint32(color.blue) << 8));
}

uint8& Channel(rgb_color& color, int32 channel)
{
	return channel == 0 ? color.red : channel == 1 ? color.green : color.blue;
}

uint8 Level(rgb_color color, int32 channel)
{
	// Channel needs a colour it may change; the by-value parameter provides one without touching
	// the caller's.
	return Channel(color, channel);
}

// Sizes outside reason (or not a number) give a usable control rather than a degenerate one.
float SaneCellSize(float size)
{
	// NaN fails the comparison and so becomes 1 too.
	return size >= 1 ? std::min(size, 64.0f) : 1;
}

BRect CellAreaOf(color_control_layout layout, float cellSize)
{
	// The layout is the number of columns in which 256 cells are arranged: 32 columns of size 8
	// give 8 rows and an area from 0, 0 to 255, 63. The clamp also keeps the division below from
	// meeting a zero.
	const int32 columns = std::clamp(int32(layout), int32(1), int32(256));
	return BRect(0, 0, columns * cellSize - 1, (256 / columns) * cellSize - 1);
}

BRect ColumnFrame(BRect area, bool horizontal)
{
	// The column stands to the right of a wide area and below a tall one.
	const BPoint leftTop = horizontal ? BPoint(area.right + 1 + kColumnGap, area.top)
									  : BPoint(area.left, area.bottom + 1 + kColumnGap);
	return BRect(leftTop.x, leftTop.y, leftTop.x + kColumnWidth - 1, leftTop.y + kColumnHeight - 1);
}

BRect ControlFrame(BPoint leftTop, color_control_layout layout, float cellSize)
{
	// Runs while the base class is being constructed, before layout and cellSize are set, so it
	// works from its arguments alone. The width and height test must agree with Horizontal(), or
	// the column would fall outside this frame.
	const BRect area = CellAreaOf(layout, cellSize);
	const BRect column = ColumnFrame(area, area.Width() >= area.Height());
	return BRect(leftTop.x, leftTop.y, leftTop.x + std::max(area.right, column.right),
		leftTop.y + std::max(area.bottom, column.bottom));
}

// A channel's number field. A number counts as soon as it is typed, so that a picker's OK takes
// it without Enter or Tab first; text that is no number yet is left to be finished.
class ChannelField : public BTextControl {
public:
	ChannelField(BRect frame, const char* name, const char* label, BMessage* message,
		std::function<void()> edited)
		: BTextControl(frame, name, label, "0", message), edited(std::move(edited))
	{
	}

	// Every edit of the text comes from a key.
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// Comparing the text before and after means that keys which only move the caret report
		// nothing.
		const std::string before = Text();
		BTextControl::KeyDown(bytes, numBytes);
		if (before != Text())
			edited();
	}

private:
	std::function<void()> edited;
};

}  // namespace

BColorControl::BColorControl(BPoint leftTop, color_control_layout layout, float cellSize,
	const char* name, BMessage* message, bool useOffscreen)
	: BControl(ControlFrame(leftTop, layout, SaneCellSize(cellSize)), name, nullptr, message,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE_JUMP),
	  layout(layout),
	  cellSize(SaneCellSize(cellSize))
{
	const BRect column = ColumnFrame(CellArea(), Horizontal());
	for (int32 channel = 0; channel < 3; channel++) {
		const float top =
			column.top + kSwatchHeight + kFieldGap + channel * (kFieldHeight + kFieldGap);
		// A field reports in two ways: the callback runs on each edit by key, and this message,
		// which carries the channel number, ends in ApplyField. SetValue reaches all three fields
		// through UpdateFields, so they must exist before it is called.
		BMessage* changed = new BMessage(kFieldChanged);
		changed->AddInt32("channel", channel);
		fields[channel] =
			new ChannelField(BRect(column.left, top, column.right, top + kFieldHeight - 1),
				kFieldNames[channel], kFieldLabels[channel], changed, [this, channel] {
					if (const std::optional<uint8> level = FieldLevel(channel))
						SetChannelFromUser(channel, *level);
				});
		fields[channel]->SetDivider(16);

		AddChild(fields[channel]);
	}
}

BColorControl::~BColorControl() = default;

void BColorControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// The fields report to the control, which can be addressed only now it is in a window.
	for (BTextControl* field : fields)
		field->SetTarget(this);
}

void BColorControl::Draw(BRect updateRect)
{
	const bool enabled = IsEnabled();
	const rgb_color current = ValueAsColor();
	for (int32 channel = 0; channel < 3; channel++) {
		const BRect ramp = RampFrame(channel);
		const bool horizontal = Horizontal();
		const float length = horizontal ? ramp.Width() : ramp.Height();
		// One line of pixels per step along the ramp, the other channels as they are now.
		for (float step = 0; step <= length; step++) {
			rgb_color color = current;
			// Step 0 is level 0 and the last step 255; a ramp with length 255 shows one level per
			// pixel. LevelAt uses the same scale, so a click picks the colour drawn there.
			Channel(color, channel) = uint8(std::lround(step * 255 / std::max(length, 1.0f)));
			SetHighColor(enabled ? color : ControlLook::Faded(color));
			FillRect(horizontal ? BRect(ramp.left + step, ramp.top, ramp.left + step, ramp.bottom)
								: BRect(ramp.left, ramp.top + step, ramp.right, ramp.top + step));
		}
		// The current level: a dark and a light line side by side, visible on any colour.
		const float at = std::round(Level(current, channel) * length / 255);
		for (int32 shade = 0; shade < 2; shade++) {
			SetHighColor(shade == 0 ? make_color(0, 0, 0) : make_color(255, 255, 255));
			// The light line goes after the dark one, except at the far end, where it goes before
			// it to stay inside the ramp: at 255 of 255 it is drawn at 254.
			const float offset = at + (at < length ? shade : -shade);
			if (horizontal)
				StrokeLine(BPoint(ramp.left + offset, ramp.top),
					BPoint(ramp.left + offset, ramp.bottom));
			else
				StrokeLine(BPoint(ramp.left, ramp.top + offset),
					BPoint(ramp.right, ramp.top + offset));
		}
	}
	SetHighColor(ControlLook::BorderColor(enabled));
	StrokeRect(CellArea());
	const BRect swatch = SwatchFrame();
	SetHighColor(enabled ? current : ControlLook::Faded(current));
	FillRect(swatch);
	SetHighColor(ControlLook::BorderColor(enabled));
	StrokeRect(swatch);
}

void BColorControl::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	// Presses outside the swatch and the ramps return before the event mask is set. ChannelAt
	// gives -1 for them, which leaves no channel tracked.
	if (SwatchFrame().Contains(where)) {
		pressedOnSwatch = true;
		pressPoint = where;
	} else if ((trackedChannel = ChannelAt(where)) >= 0) {
		SetChannelFromUser(trackedChannel, LevelAt(trackedChannel, where));
	} else {
		return;
	}
	SetMouseEventMask(B_POINTER_EVENTS);
}

void BColorControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	// The pointer may leave the ramp while it is tracked, as LevelAt limits the level to its ends.
	if (trackedChannel >= 0) {
		SetChannelFromUser(trackedChannel, LevelAt(trackedChannel, where));
		return;
	}
	// A drag starts only after the pointer has moved 3 pixels along either axis, so a slightly
	// shaky click on the swatch does nothing.
	if (!pressedOnSwatch
		|| std::max(std::fabs(where.x - pressPoint.x), std::fabs(where.y - pressPoint.y))
			< kDragThreshold)
		return;
	// Cleared here so that one press starts one drag.
	pressedOnSwatch = false;
	const rgb_color color = ValueAsColor();
	BMessage drag(B_PASTE);
	drag.AddData("RGBColor", B_RGB_COLOR_TYPE, &color, sizeof color);
	DragMessage(&drag, SwatchFrame());
}

void BColorControl::MouseUp(BPoint where)
{
	trackedChannel = -1;
	pressedOnSwatch = false;
}

void BColorControl::MessageReceived(BMessage* message)
{
	// ApplyField uses the channel as an array index, so a missing or out-of-range number goes to
	// the base class instead.
	int32 channel = -1;
	if (message->what == kFieldChanged && message->FindInt32("channel", &channel) == B_OK
		&& channel >= 0 && channel < 3)
		ApplyField(channel);
	else
		BControl::MessageReceived(message);
}

void BColorControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
	for (BTextControl* field : fields)
		field->SetEnabled(enabled);
}

void BColorControl::SetValue(int32 value)
{
	// The lowest byte is cleared to match Pack, so 0x102030FF is stored as 0x10203000. Otherwise
	// the comparison in SetColorFromUser would see a change where the colour is the same.
	BControl::SetValue(int32(uint32(value) & 0xffffff00u));
	UpdateFields();
}

void BColorControl::SetValue(rgb_color color)
{
	SetValue(Pack(color));
}

rgb_color BColorControl::ValueAsColor() const
{
	const uint32 value = uint32(Value());
	return make_color(uint8(value >> 24), uint8(value >> 16), uint8(value >> 8), 255);
}

BRect BColorControl::RampFrame(int32 channel) const
{
	const BRect area = CellArea();
	if (Horizontal()) {
		// Width and Height are one less than the number of pixels. Each ramp ends one pixel before
		// the next one's start, so there is neither gap nor overlap: 64 pixels split into 0 to 20,
		// 21 to 41 and 42 to 63.
		const float height = area.Height() + 1;
		return BRect(area.left, area.top + std::floor(channel * height / 3), area.right,
			area.top + std::floor((channel + 1) * height / 3) - 1);
	}
	const float width = area.Width() + 1;
	return BRect(area.left + std::floor(channel * width / 3), area.top,
		area.left + std::floor((channel + 1) * width / 3) - 1, area.bottom);
}

BRect BColorControl::SwatchFrame() const
{
	const BRect column = ColumnFrame(CellArea(), Horizontal());
	return BRect(column.left, column.top, column.right, column.top + kSwatchHeight - 1);
}

BRect BColorControl::CellArea() const
{
	return CellAreaOf(layout, cellSize);
}

bool BColorControl::Horizontal() const
{
	const BRect area = CellArea();
	return area.Width() >= area.Height();
}

int32 BColorControl::ChannelAt(BPoint where) const
{
	for (int32 channel = 0; channel < 3; channel++) {
		if (RampFrame(channel).Contains(where))
			return channel;
	}
	return -1;
}

uint8 BColorControl::LevelAt(int32 channel, BPoint where) const
{
	const BRect ramp = RampFrame(channel);
	const bool horizontal = Horizontal();
	const float length = horizontal ? ramp.Width() : ramp.Height();
	const float along = horizontal ? where.x - ramp.left : where.y - ramp.top;
	// The clamp must come before the narrowing: on a ramp of length 255, a pointer at 300 gives
	// 255, where a bare cast would wrap to 44.
	return uint8(std::clamp(std::lround(along * 255 / std::max(length, 1.0f)), 0L, 255L));
}

void BColorControl::SetChannelFromUser(int32 channel, uint8 level)
{
	rgb_color color = ValueAsColor();
	Channel(color, channel) = level;
	SetColorFromUser(color);
}

void BColorControl::SetColorFromUser(rgb_color color)
{
	// Keeps an unchanged colour from invoking again, for instance while the pointer moves across a
	// ramp without changing the level. The new value is set before Invoke, so it is in place when
	// the message goes out.
	if (Pack(color) == Value())
		return;
	SetValue(color);
	Invoke();
}

void BColorControl::UpdateFields()
{
	// A field that shows its value already is left alone, with its caret where the user put it.
	const rgb_color color = ValueAsColor();
	for (int32 channel = 0; channel < 3; channel++) {
		const std::string level = std::to_string(Level(color, channel));
		if (fields[channel]->Text() != level)
			fields[channel]->SetText(level.c_str());
	}
}

std::optional<uint8> BColorControl::FieldLevel(int32 channel) const
{
	const char* text = fields[channel]->Text();
	char* end = nullptr;
	// strtol reports overflow through errno but never clears it, so an old error would be taken
	// for a new one. Trailing spaces are accepted: "12 " is 12, while "12a", an empty field and
	// numbers too big for a long give nothing. "300" gives 255 and "-5" gives 0.
	errno = 0;
	const long number = std::strtol(text, &end, 10);
	while (end != text && *end == ' ')
		end++;
	if (end == text || *end != '\0' || errno == ERANGE)
		return std::nullopt;
	// Numbers out of range are taken at the nearest end.
	return uint8(std::clamp(number, 0L, 255L));
}

void BColorControl::ApplyField(int32 channel)
{
	// Text that is no number gives way to the value it replaced.
	if (const std::optional<uint8> level = FieldLevel(channel))
		SetChannelFromUser(channel, *level);
	// Needed even after a valid number, because SetColorFromUser returns early when the colour
	// stays the same: "007" with the level already at 7 is rewritten as "7" only here.
	UpdateFields();
}
