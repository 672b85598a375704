#pragma once

#include <graphics/Point.h>
#include <support/SupportDefs.h>

#include <memory>
#include <string>

struct WindowSurface;

// Input as a backend reports it, before it is routed to a window.
struct InputEvent {
	enum class Type {
		mouseDown,
		mouseUp,
		mouseMoved,
		keyDown,
		keyUp,
		modifiersChanged,  // a modifier key alone; `modifiers` are those held now
		closeRequested,
		resized,
		moved,
		activated,        // the window manager gave the window the keyboard
		dismissed,        // the window manager took a popup down
		monitorsChanged,  // of no window
	};
	Type type = Type::mouseMoved;
	// The window the event came from. For mouse events, the window under the pointer where the
	// backend knows it better than the frames do; without one they go to the window under
	// `where`. Keys go to the active window.
	std::shared_ptr<WindowSurface> surface;
	BPoint where;  // screen coordinates
	uint32 buttons = 0;
	uint32 modifiers = 0;
	int32 clicks = 1;
	std::string bytes;  // UTF-8 of a key
	int32 key = 0;
	int32 rawChar = 0;
	int32 width = 0;  // a resized window's new size in pixels
	int32 height = 0;
};
