/*
 * Pairs a slider with a small text child that shows its value, refreshed as part of drawing the
 * slider.
 */
#include "config/CSlider.h"

#include <interface/StringView.h>

#include <cstdlib>
#include <string>

CSlider::CSlider(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 minValue, uint32 maxValue, thumb_style thumbType)
	: BSlider(frame, name, label, message, int32(minValue), int32(maxValue), thumbType,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS)
{
	// Starts with the value the base class has already set, so the first draw finds the text
	// current.
	sliderText = new BStringView(BRect(110, 0, 140, 13), "sliderText",
		std::to_string(Value()).c_str(), B_FOLLOW_TOP, B_WILL_DRAW);
	AddChild(sliderText);
	SetHashMarks(B_HASH_MARKS_BOTTOM);
	SetBarColor(make_color(200, 200, 245, 255));
	const rgb_color fill = make_color(245, 200, 200, 255);
	UseFillColor(true, &fill);
}

void CSlider::DrawSlider()
{
	BSlider::DrawSlider();
	// Setting the text redraws the label, so leave it alone while it already shows the value.
	if (std::strtol(sliderText->Text(), nullptr, 10) == Value())
		return;
	// Reached only when the value has moved on, say to 13 while the text still reads 12.
	sliderText->SetText(std::to_string(Value()).c_str());
}
