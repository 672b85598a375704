#pragma once

#include <display/InputEvent.h>
#include <support/SupportDefs.h>

#include <map>

struct _XDisplay;
struct _XIM;
struct _XIC;
union _XEvent;

// The keys of an X display as the windows want them: the keys through XKB, their text through an
// input method (the session's, else Xlib's own compose tables), so that dead keys and compose
// sequences type what they make. Used on the main thread, with the windows' connection.
class XKeyboard {
public:
	explicit XKeyboard(_XDisplay* display);
	~XKeyboard();
	XKeyboard(const XKeyboard&) = delete;
	XKeyboard& operator=(const XKeyboard&) = delete;

	// A window that takes keys; it selects the events the input method needs as well.
	void AddWindow(unsigned long window);
	void RemoveWindow(unsigned long window);
	void Focus(unsigned long window, bool focused);
	// True when the input method took the event (a dead key, part of a sequence): it is not
	// reported. Every event goes through it.
	bool Filter(_XEvent& event);
	// Fills in a key event, or a change of the modifiers for a modifier key; false when the key
	// gives nothing to report (a dead key, one that types no text).
	bool Translate(_XEvent& event, InputEvent* input);

private:
	_XDisplay* display;
	_XIM* method = nullptr;  // none where no input method opens: the text then comes from the keys
	std::map<unsigned long, _XIC*> contexts;
};

// The input method composes in the characters of the session's locale, which the process takes
// on (LC_CTYPE alone); one that names none gets UTF-8's, not none. Changing the locale is unsafe
// while other threads run: called as the display opens, before the windows' threads start.
void UseTheSessionsCharacters();

// The modifiers of an X event's state.
uint32 XModifiers(unsigned int state);
