#pragma once

#include <graphics/Rect.h>

// The screen the windows are on, as the display knows it: the monitor, the terminal in half
// blocks, or the window a screen-saver daemon handed over.
class BScreen {
public:
	// From (0, 0) to its last pixel.
	BRect Frame() const;
};
