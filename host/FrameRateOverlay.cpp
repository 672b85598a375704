#include "FrameRateOverlay.h"

#include <graphics/Font.h>
#include <interface/View.h>

#include <cstdio>

namespace {

constexpr bigtime_t kPeriod = 1000000;
constexpr float kTextSize = 14;
constexpr float kMargin = 4;
constexpr float kPadding = 4;

}  // namespace

void FrameRateOverlay::Draw(BView* view, bigtime_t now)
{
	if (since < 0)
		since = now;
	frames++;
	if (now - since >= kPeriod) {
		snprintf(text, sizeof(text), "%.1f fps", double(frames) * 1e6 / double(now - since));
		since = now;
		frames = 0;
	}

	// The saver sets its colours before it draws, but may keep a font: leave the view as found.
	const rgb_color high = view->HighColor();
	BFont font;
	view->GetFont(&font);
	view->SetFontSize(kTextSize);
	font_height height;
	view->GetFontHeight(&height);
	// Wide enough for "999.9 fps", so the box keeps its size as the figure changes.
	const float width = view->StringWidth("999.9 fps");
	const BRect box(kMargin, kMargin, kMargin + width + 2 * kPadding,
		kMargin + height.ascent + height.descent + 2 * kPadding);
	view->SetHighColor(24, 24, 24);
	view->FillRect(box);
	view->SetHighColor(235, 235, 235);
	view->DrawString(text, BPoint(box.left + kPadding, box.top + kPadding + height.ascent));
	view->SetHighColor(high);
	view->SetFont(&font);
}
