#pragma once

#include <interface/Control.h>

#include <memory>
#include <string>

enum thumb_style { B_BLOCK_THUMB, B_TRIANGLE_THUMB };

enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_LEFT = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_RIGHT = 2,
	B_HASH_MARKS_BOTH = 3,
};

// A horizontal slider: the label at the top left, the bar below it, hash marks above and/or
// below the bar, the limit labels under the bar at its ends, and a block or triangle thumb.
// Dragging the thumb or clicking the bar moves it; the arrow keys step by the key increment.
// The modification message goes out while the thumb is dragged, the message when the user
// releases it or moves it with a key. The top line right of the label is left to the subclass (a
// value label, say): the slider draws nothing there but the view colour.
class BSlider : public BControl {
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	~BSlider() override;

	// Draws through DrawSlider, the one entry point for the slider's look.
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	// Clamped to the limits.
	void SetValue(int32 value) override;
	// A minimum above the maximum is swapped with it; the value is clamped to the new limits.
	virtual void SetLimits(int32 minimum, int32 maximum);
	void GetLimits(int32* minimum, int32* maximum) const;

	virtual void SetHashMarks(hash_mark_location where);
	hash_mark_location HashMarks() const { return hashMarks; }
	// Evenly spread from one end of the bar to the other; below 2 draws none.
	virtual void SetHashMarkCount(int32 count);
	int32 HashMarkCount() const { return hashMarkCount; }
	virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
	const char* MinLimitLabel() const { return minLimitLabel.c_str(); }
	const char* MaxLimitLabel() const { return maxLimitLabel.c_str(); }
	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const { return barColor; }
	// The part of the bar from the minimum to the thumb in `color` (when given).
	virtual void UseFillColor(bool useFill, const rgb_color* color = nullptr);
	// True when the fill is in use; `color` gets the fill colour either way.
	bool FillColor(rgb_color* color) const;
	// Sent, copied like the message, each time dragging changes the value; takes ownership.
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return modificationMessage.get(); }
	virtual void SetKeyIncrementValue(int32 increment);
	int32 KeyIncrementValue() const { return keyIncrement; }
	thumb_style Style() const { return style; }

	// The drawing steps: DrawSlider draws everything by calling the others in turn.
	virtual void DrawSlider();
	virtual void DrawBar();
	virtual void DrawHashMarks();
	virtual void DrawThumb();
	virtual void DrawFocusMark();
	virtual void DrawText();

	// In the slider's own coordinates.
	BRect LabelFrame() const override;
	virtual BRect BarFrame() const;
	virtual BRect HashMarksFrame() const;
	virtual BRect ThumbFrame() const;

private:
	float ValueToX(int32 value) const;
	int32 XToValue(float x) const;
	void SetValueFromUser(int32 newValue);
	float HashMarksBottom() const;

	int32 minValue;
	int32 maxValue;
	thumb_style style;
	hash_mark_location hashMarks = B_HASH_MARKS_NONE;
	int32 hashMarkCount = 0;
	std::string minLimitLabel;
	std::string maxLimitLabel;
	rgb_color barColor = make_color(176, 176, 176);
	rgb_color fillColor = make_color(40, 110, 220);
	bool useFillColor = false;
	std::unique_ptr<BMessage> modificationMessage;
	int32 keyIncrement = 1;
	bool tracking = false;
	float grabOffset = 0;
};
