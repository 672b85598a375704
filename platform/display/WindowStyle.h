#pragma once

// How a window wants the display to treat it.
struct WindowStyle {
	// Takes the input of the windows below it while shown, and is a dialog of its parent: the
	// window manager keeps it above that window.
	bool modal = false;
	bool closable = true;   // a close request from the window manager reaches it
	bool resizable = true;  // by the user, in the window manager
	bool bordered = true;   // framed by the window manager
};
