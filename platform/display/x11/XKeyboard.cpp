#include <display/x11/XKeyboard.h>

#include <app/InputDefs.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// The byte KeyDown gets for a key that types no text; 0 for keys that do.
char SpecialKeyByte(KeySym key)
{
	switch (key) {
	case XK_Return:
	case XK_KP_Enter:
		return B_ENTER;
	case XK_BackSpace:
		return B_BACKSPACE;
	case XK_Tab:
	case XK_ISO_Left_Tab:
		return B_TAB;
	case XK_Escape:
		return B_ESCAPE;
	case XK_Left:
	case XK_KP_Left:
		return B_LEFT_ARROW;
	case XK_Right:
	case XK_KP_Right:
		return B_RIGHT_ARROW;
	case XK_Up:
	case XK_KP_Up:
		return B_UP_ARROW;
	case XK_Down:
	case XK_KP_Down:
		return B_DOWN_ARROW;
	case XK_Delete:
	case XK_KP_Delete:
		return B_DELETE;
	case XK_Home:
	case XK_KP_Home:
		return B_HOME;
	case XK_End:
	case XK_KP_End:
		return B_END;
	case XK_Page_Up:
	case XK_KP_Page_Up:
		return B_PAGE_UP;
	case XK_Page_Down:
	case XK_KP_Page_Down:
		return B_PAGE_DOWN;
	case XK_Insert:
	case XK_KP_Insert:
		return B_INSERT;
	default:
		return key >= XK_F1 && key <= XK_F12 ? char(B_FUNCTION_KEY) : 0;
	}
}

// Text that Xlib gives in Latin-1 (without an input method), as UTF-8.
std::string Latin1ToUtf8(const char* text, int length)
{
	std::string utf8;
	for (int i = 0; i < length; i++) {
		const auto byte = uint8(text[i]);
		if (byte < 0x80) {
			utf8 += char(byte);
		} else {
			utf8 += char(0xc0 | (byte >> 6));
			utf8 += char(0x80 | (byte & 0x3f));
		}
	}
	return utf8;
}

XIM OpenInputMethod(Display* display)
{
	if (!XSupportsLocale())
		return nullptr;
	// XMODIFIERS names the session's input method; where it runs none, Xlib's own.
	XIM method = nullptr;
	if (XSetLocaleModifiers("") != nullptr)
		method = XOpenIM(display, nullptr, nullptr, nullptr);
	if (method == nullptr && XSetLocaleModifiers("@im=none") != nullptr)
		method = XOpenIM(display, nullptr, nullptr, nullptr);
	return method;
}

}  // namespace

void UseTheSessionsCharacters()
{
	const char* chosen = setlocale(LC_CTYPE, "");
	if (chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0
		|| !XSupportsLocale())
		setlocale(LC_CTYPE, "C.UTF-8");
}

uint32 XModifiers(unsigned int state)
{
	uint32 modifiers = 0;
	if (state & ShiftMask)
		modifiers |= B_SHIFT_KEY;
	// Ctrl is the shortcut key here, so it counts as the command key too.
	if (state & ControlMask)
		modifiers |= B_CONTROL_KEY | B_COMMAND_KEY;
	if (state & Mod1Mask)
		modifiers |= B_OPTION_KEY;
	return modifiers;
}

XKeyboard::XKeyboard(Display* display) : display(display)
{
	// A held key repeats as presses alone, not as releases and presses.
	XkbSetDetectableAutoRepeat(display, True, nullptr);
	method = OpenInputMethod(display);
}

XKeyboard::~XKeyboard()
{
	for (auto& [window, context] : contexts)
		XDestroyIC(context);
	if (method != nullptr)
		XCloseIM(method);
}

void XKeyboard::AddWindow(unsigned long window)
{
	if (method == nullptr || contexts.count(window) != 0)
		return;
	// Composing shows nothing of its own: a sequence types its character once it is complete.
	XIC context = XCreateIC(method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
		XNClientWindow, window, XNFocusWindow, window, nullptr);
	if (context == nullptr)
		return;
	contexts[window] = context;
	long wanted = 0;
	XGetICValues(context, XNFilterEvents, &wanted, nullptr);
	XWindowAttributes attributes;
	if (wanted != 0 && XGetWindowAttributes(display, window, &attributes) != 0)
		XSelectInput(display, window, attributes.your_event_mask | wanted);
}

void XKeyboard::RemoveWindow(unsigned long window)
{
	auto found = contexts.find(window);
	if (found == contexts.end())
		return;
	XDestroyIC(found->second);
	contexts.erase(found);
}

void XKeyboard::Focus(unsigned long window, bool focused)
{
	auto found = contexts.find(window);
	if (found == contexts.end())
		return;
	if (focused)
		XSetICFocus(found->second);
	else
		XUnsetICFocus(found->second);
}

bool XKeyboard::Filter(XEvent& event)
{
	return method != nullptr && XFilterEvent(&event, None);
}

bool XKeyboard::Translate(XEvent& event, InputEvent* input)
{
	XKeyEvent& key = event.xkey;
	const bool down = event.type == KeyPress;
	input->type = down ? InputEvent::Type::keyDown : InputEvent::Type::keyUp;
	input->modifiers = XModifiers(key.state);
	input->key = int32(key.keycode);
	char text[64] = {};
	KeySym symbol = NoSymbol;
	std::string typed;
	auto context = contexts.find(key.window);
	if (down && context != contexts.end()) {
		Status status = 0;
		const int length =
			Xutf8LookupString(context->second, &key, text, sizeof(text) - 1, &symbol, &status);
		if (status == XLookupChars || status == XLookupBoth)
			typed.assign(text, size_t(length));
		if (status != XLookupKeySym && status != XLookupBoth)
			symbol = NoSymbol;
	} else {
		const int length = XLookupString(&key, text, sizeof(text) - 1, &symbol, nullptr);
		typed = Latin1ToUtf8(text, length);
	}
	if (symbol == NoSymbol)
		symbol = XkbKeycodeToKeysym(display, KeyCode(key.keycode), 0, 0);
	if (IsModifierKey(symbol)) {
		// The state tells what was held before the key: what it holds now goes with it.
		const unsigned int mask = XkbKeysymToModifiers(display, symbol);
		input->type = InputEvent::Type::modifiersChanged;
		input->modifiers = XModifiers(down ? key.state | mask : key.state & ~mask);
		return true;
	}
	if (const char special = SpecialKeyByte(symbol)) {
		input->bytes = std::string(1, special);
	} else if ((key.state & ControlMask) != 0) {
		// With Ctrl the key's own character, not the control code it would type.
		const KeySym own = XkbKeycodeToKeysym(display, KeyCode(key.keycode), 0, 0);
		if (own < 0x20 || own >= 0x7f)
			return false;
		input->bytes = std::string(1, char(own));
	} else if (!typed.empty() && uint8(typed[0]) >= 0x20 && typed[0] != 0x7f) {
		input->bytes = typed;
	} else {
		return false;
	}
	input->rawChar = uint8(input->bytes[0]);
	return true;
}
