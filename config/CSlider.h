#pragma once

#include <interface/Slider.h>

class BStringView;

// The panel's slider: hash marks below a pale blue bar, a pale red fill up to the thumb, and a
// small label at the top right that always shows the current value.
class CSlider : public BSlider {
public:
	CSlider(BRect frame, const char* name, const char* label, BMessage* message, uint32 minValue,
		uint32 maxValue, thumb_style thumbType);

	// Also brings the value label up to date; callers that set the value from code call it too.
	void DrawSlider() override;

private:
	BStringView* sliderText = nullptr;
};
