#pragma once

#include <interface/Control.h>

#include <optional>

class BTextControl;

enum color_control_layout {
	B_CELLS_4x64 = 4,
	B_CELLS_8x32 = 8,
	B_CELLS_16x16 = 16,
	B_CELLS_32x8 = 32,
	B_CELLS_64x4 = 64,
};

// Picks a 24-bit colour. The layout and the cell size set the cell area at the control's top
// left (32x8 cells of 10 px: 320x80 px). In it lie three ramps, red, green and blue, along the
// area's longer side; a point at x pixels along a ramp of n pixels sets its channel to
// round(x * 255 / (n - 1)), so on ramps of 256 px or more every value, and with three
// channels every colour, is one click away. Beside the area: a swatch of the current colour,
// which can be dragged out as a B_PASTE message with "RGBColor" (B_RGB_COLOR_TYPE), and the
// number fields "_red", "_green" and "_blue" (0..255), which apply a number as it is typed and
// show the value again on Enter or on leaving the field. The control invokes on every change the
// user makes, also while dragging on a ramp.
class BColorControl : public BControl {
public:
	// `useOffscreen` is accepted for callers of the original interface; all drawing here is
	// buffered by the window already.
	BColorControl(BPoint leftTop, color_control_layout layout, float cellSize, const char* name,
		BMessage* message = nullptr, bool useOffscreen = false);
	~BColorControl() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void MessageReceived(BMessage* message) override;
	void SetEnabled(bool enabled) override;

	// Packed as red << 24 | green << 16 | blue << 8; the low byte is ignored. Value() is safe
	// from any thread.
	void SetValue(int32 value) override;
	void SetValue(rgb_color color);
	// Alpha 255; safe from any thread.
	rgb_color ValueAsColor() const;

	color_control_layout Layout() const { return layout; }
	float CellSize() const { return cellSize; }
	// In the control's coordinates: the ramp of channel 0 (red), 1 (green) or 2 (blue), and
	// the swatch.
	BRect RampFrame(int32 channel) const;
	BRect SwatchFrame() const;

private:
	BRect CellArea() const;
	bool Horizontal() const;
	int32 ChannelAt(BPoint where) const;
	uint8 LevelAt(int32 channel, BPoint where) const;
	void SetChannelFromUser(int32 channel, uint8 level);
	void SetColorFromUser(rgb_color color);
	void UpdateFields();
	// The level the field's text gives, when it is a number.
	std::optional<uint8> FieldLevel(int32 channel) const;
	void ApplyField(int32 channel);

	color_control_layout layout;
	float cellSize;
	BTextControl* fields[3] = {};
	int32 trackedChannel = -1;
	bool pressedOnSwatch = false;
	BPoint pressPoint;
};
