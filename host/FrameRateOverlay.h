#pragma once

#include <support/SupportDefs.h>

class BView;

// The frames per second of a run, drawn over the saver's picture in the top left corner: light
// text on a dark box, measured again about once a second.
class FrameRateOverlay {
public:
	// Counts a frame drawn at `now` and draws the box; call after the saver has drawn it.
	void Draw(BView* view, bigtime_t now);

private:
	bigtime_t since = -1;  // when the frames being counted began
	int32 frames = 0;
	char text[32] = "-- fps";
};
