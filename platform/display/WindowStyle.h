#pragma once

// How a window wants the display to treat it.
struct WindowStyle {
	bool modal = false;     // takes the input of the windows below it while shown
	bool closable = true;   // a close request from the window manager reaches it
	bool resizable = true;  // by the user, in the window manager
	bool bordered = true;   // framed by the window manager
};
