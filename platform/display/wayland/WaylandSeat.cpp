/*
 * Turns a seat's pointer and keyboard callbacks into one queue of events, each naming the window
 * it is for, which TakeEvents hands over. libwayland calls the static listeners with the
 * WaylandSeat as `data`; they update the shared focus, position, button and keymap state first,
 * and then Pointer or Key builds an event from it. Key repeat runs on a timer descriptor:
 * KeyboardKey arms it, TakeEvents reads it. Focus, queue and hiding list hold bare window
 * pointers, so a window has to be given to Forget before it goes.
 */
#include <display/wayland/WaylandSeat.h>

#include <display/wayland/WaylandWindow.h>

#include <app/InputDefs.h>

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Clicks count as one multiple click when they come this close, as SDL counts them on X.
constexpr uint32 kMultipleClickTime = 500;  // ms
// Measured in surface coordinates from the previous press, not from the first of the series.
constexpr float kMultipleClickRadius = 32;
constexpr int kCursorSize = 24;

// For a button that yields 0, PointerButton returns early: no event, and the click count and press
// serial stay as they were.
uint32 ButtonBit(uint32 button)
{
	switch (button) {
	case BTN_LEFT:
		return B_PRIMARY_MOUSE_BUTTON;
	case BTN_RIGHT:
		return B_SECONDARY_MOUSE_BUTTON;
	case BTN_MIDDLE:
		return B_TERTIARY_MOUSE_BUTTON;
	default:
		return 0;
	}
}

// The byte KeyDown gets for a key that types no text; 0 for keys that do.
char SpecialKeyByte(xkb_keysym_t key)
{
	switch (key) {
	case XKB_KEY_Return:
	case XKB_KEY_KP_Enter:
		return B_ENTER;
	case XKB_KEY_BackSpace:
		return B_BACKSPACE;
	case XKB_KEY_Tab:
	case XKB_KEY_ISO_Left_Tab:
		return B_TAB;
	case XKB_KEY_Escape:
		return B_ESCAPE;
	case XKB_KEY_Left:
		return B_LEFT_ARROW;
	case XKB_KEY_Right:
		return B_RIGHT_ARROW;
	case XKB_KEY_Up:
		return B_UP_ARROW;
	case XKB_KEY_Down:
		return B_DOWN_ARROW;
	case XKB_KEY_Delete:
		return B_DELETE;
	case XKB_KEY_Home:
		return B_HOME;
	case XKB_KEY_End:
		return B_END;
	case XKB_KEY_Page_Up:
		return B_PAGE_UP;
	case XKB_KEY_Page_Down:
		return B_PAGE_DOWN;
	case XKB_KEY_Insert:
		return B_INSERT;
	default:
		// F1 to F12 share one byte; the key code that Translate stores tells them apart.
		return key >= XKB_KEY_F1 && key <= XKB_KEY_F12 ? char(B_FUNCTION_KEY) : 0;
	}
}

}  // namespace

WaylandSeat::WaylandSeat(wl_seat* seat, wl_compositor* compositor, wl_shm* shm)
	: seat(seat), compositor(compositor), shm(shm)
{
	context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
	// TakeEvents reads this on each call, whether or not the timer ran out, so a blocking
	// descriptor would hang it there.
	repeatFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
	// Static because libwayland keeps the pointer to the listener and makes no copy.
	static const wl_seat_listener listener = {Capabilities, Name};
	wl_seat_add_listener(seat, &listener, this);
}

WaylandSeat::~WaylandSeat()
{
	if (pointer != nullptr)
		wl_pointer_release(pointer);
	if (keyboard != nullptr)
		wl_keyboard_release(keyboard);
	if (cursorSurface != nullptr)
		wl_surface_destroy(cursorSurface);
	if (cursorTheme != nullptr)
		wl_cursor_theme_destroy(cursorTheme);
	// The xkb unref functions accept null, so this holds even when no keymap ever arrived.
	xkb_state_unref(state);
	xkb_keymap_unref(keymap);
	xkb_context_unref(context);
	if (repeatFd >= 0)
		close(repeatFd);
}

void WaylandSeat::SetHidesPointer(WaylandWindow* window, bool hides)
{
	// Erasing first keeps a window in the list at most once, however often it is set.
	std::erase(hidingPointer, window);
	if (hides)
		hidingPointer.push_back(window);
	// The protocol ties a cursor change to the serial of the latest enter, so that one is reused
	// to change the cursor at once, without waiting for the pointer to move.
	if (window == pointerWindow)
		ShowCursor(enterSerial);
}

void WaylandSeat::Forget(WaylandWindow* window)
{
	std::erase(hidingPointer, window);
	// Events already queued would otherwise reach the caller with a pointer to a dead window.
	std::erase_if(events, [window](const Event& event) { return event.window == window; });
	if (pointerWindow == window)
		pointerWindow = nullptr;
	if (keyboardWindow == window) {
		keyboardWindow = nullptr;
		ArmRepeat(0);
	}
}

void WaylandSeat::TakeEvents(std::vector<Event>* taken)
{
	// The read gives the number of expirations since the last one, and fails when there were none.
	uint64_t expirations = 0;
	if (read(repeatFd, &expirations, sizeof(expirations)) == sizeof(expirations) && repeatCode != 0
		&& keyboardWindow != nullptr) {
		// Capped so that a stall does not flood the window: a second's delay at 25 keys a second
		// leaves 25 expirations, but only 4 key presses are queued.
		for (uint64_t i = 0; i < std::min<uint64_t>(expirations, 4); i++)
			Key(repeatCode, true);
	}
	for (Event& event : events)
		taken->push_back(std::move(event));
	events.clear();
}

void WaylandSeat::Capabilities(void* data, wl_seat* seat, uint32 capabilities)
{
	// Capabilities may be announced again as devices come and go; the null checks keep a device
	// that is already bound from being bound twice.
	auto* self = static_cast<WaylandSeat*>(data);
	const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
	if (hasPointer && self->pointer == nullptr) {
		self->pointer = wl_seat_get_pointer(seat);
		static const wl_pointer_listener listener = {PointerEnter, PointerLeave, PointerMotion,
			PointerButton, PointerAxis, PointerFrame, PointerAxisSource, PointerAxisStop,
			PointerAxisDiscrete, nullptr};  // bound at version 5: no high-resolution wheels
		wl_pointer_add_listener(self->pointer, &listener, self);
	} else if (!hasPointer && self->pointer != nullptr) {
		wl_pointer_release(self->pointer);
		self->pointer = nullptr;
		self->pointerWindow = nullptr;
		// No release can arrive from a pointer that is gone, so held buttons are dropped here.
		self->buttons = 0;
	}
	const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
	if (hasKeyboard && self->keyboard == nullptr) {
		self->keyboard = wl_seat_get_keyboard(seat);
		static const wl_keyboard_listener listener = {KeyboardKeymap, KeyboardEnter, KeyboardLeave,
			KeyboardKey, KeyboardModifiers, KeyboardRepeatInfo};
		wl_keyboard_add_listener(self->keyboard, &listener, self);
	} else if (!hasKeyboard && self->keyboard != nullptr) {
		wl_keyboard_release(self->keyboard);
		self->keyboard = nullptr;
		self->keyboardWindow = nullptr;
		self->ArmRepeat(0);
	}
}

// Does nothing, but the slot has to be filled: libwayland aborts when an event meets a null
// handler.
void WaylandSeat::Name(void*, wl_seat*, const char*) {}

void WaylandSeat::ShowCursor(uint32 serial)
{
	if (pointer == nullptr || pointerWindow == nullptr)
		return;
	if (std::find(hidingPointer.begin(), hidingPointer.end(), pointerWindow)
		!= hidingPointer.end()) {
		// A null surface hides the pointer.
		wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
		return;
	}
	// The theme's arrow, else libwayland-cursor's own.
	if (cursorTheme == nullptr)
		cursorTheme = wl_cursor_theme_load(nullptr, kCursorSize, shm);
	wl_cursor* cursor =
		cursorTheme != nullptr ? wl_cursor_theme_get_cursor(cursorTheme, "left_ptr") : nullptr;
	if (cursor == nullptr || cursor->image_count == 0)
		return;
	wl_cursor_image* image = cursor->images[0];
	// The buffer belongs to the cursor theme, so it is not destroyed here.
	wl_buffer* buffer = wl_cursor_image_get_buffer(image);
	if (buffer == nullptr)
		return;
	if (cursorSurface == nullptr)
		cursorSurface = wl_compositor_create_surface(compositor);
	wl_pointer_set_cursor(pointer, serial, cursorSurface, int32(image->hotspot_x),
		int32(image->hotspot_y));
	wl_surface_attach(cursorSurface, buffer, 0, 0);
	wl_surface_damage_buffer(cursorSurface, 0, 0, int32(image->width), int32(image->height));
	// The attached image and its damage stay pending until this commit.
	wl_surface_commit(cursorSurface);
}

// Snapshots the current state into an event. Moves and releases also carry the click count of the
// last press.
void WaylandSeat::Pointer(InputEvent::Type type)
{
	if (pointerWindow == nullptr)
		return;
	Event event;
	event.window = pointerWindow;
	event.input.type = type;
	event.input.where = where;
	event.input.buttons = buttons;
	event.input.modifiers = Modifiers();
	event.input.clicks = clicks;
	events.push_back(std::move(event));
}

void WaylandSeat::PointerEnter(void* data, wl_pointer*, uint32 serial, wl_surface* surface,
	wl_fixed_t x, wl_fixed_t y)
{
	auto* self = static_cast<WaylandSeat*>(data);
	self->pointerWindow = WaylandWindow::Of(surface);
	self->enterSerial = serial;
	// Fixed-point values hold 256 steps to the unit: a raw 2624 becomes 10.25.
	self->where = BPoint(float(wl_fixed_to_double(x)), float(wl_fixed_to_double(y)));
	self->ShowCursor(serial);
	// Entering already gives a position, and no motion need follow, so it is reported as a move.
	self->Pointer(InputEvent::Type::mouseMoved);
}

void WaylandSeat::PointerLeave(void* data, wl_pointer*, uint32, wl_surface*)
{
	static_cast<WaylandSeat*>(data)->pointerWindow = nullptr;
}

void WaylandSeat::PointerMotion(void* data, wl_pointer*, uint32, wl_fixed_t x, wl_fixed_t y)
{
	auto* self = static_cast<WaylandSeat*>(data);
	self->where = BPoint(float(wl_fixed_to_double(x)), float(wl_fixed_to_double(y)));
	self->Pointer(InputEvent::Type::mouseMoved);
}

void WaylandSeat::PointerButton(void* data, wl_pointer*, uint32 serial, uint32 time, uint32 button,
	uint32 state)
{
	auto* self = static_cast<WaylandSeat*>(data);
	const uint32 bit = ButtonBit(button);
	if (bit == 0)
		return;
	if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
		self->pressSerial = serial;
		const BPoint moved = self->where - self->lastPressWhere;
		// The unsigned difference survives the clock's wrap: from 4294967200 to 100 is 196 ms.
		// Each press is compared with the one before, so left presses on one spot at 1000, 1400
		// and 1800 count 1, 2, 3, while another button starts again at 1.
		if (button == self->lastButton && time - self->lastPressTime <= kMultipleClickTime
			&& std::hypot(moved.x, moved.y) <= kMultipleClickRadius)
			self->clicks++;
		else
			self->clicks = 1;
		self->lastButton = button;
		self->lastPressTime = time;
		self->lastPressWhere = self->where;
		self->buttons |= bit;
		self->Pointer(InputEvent::Type::mouseDown);
	} else {
		self->buttons &= ~bit;
		self->Pointer(InputEvent::Type::mouseUp);
	}
}

// Scrolling yields no events; these handlers exist to fill their listener slots.
void WaylandSeat::PointerAxis(void*, wl_pointer*, uint32, uint32, wl_fixed_t) {}
void WaylandSeat::PointerFrame(void*, wl_pointer*) {}
void WaylandSeat::PointerAxisSource(void*, wl_pointer*, uint32) {}
void WaylandSeat::PointerAxisStop(void*, wl_pointer*, uint32, uint32) {}
void WaylandSeat::PointerAxisDiscrete(void*, wl_pointer*, uint32, int32) {}

void WaylandSeat::KeyboardKeymap(void* data, wl_keyboard*, uint32 format, int32 fd, uint32 size)
{
	auto* self = static_cast<WaylandSeat*>(data);
	if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
		close(fd);
		return;
	}
	void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
	// The descriptor is ours to close on each path; the mapping stays valid without it.
	close(fd);
	if (text == MAP_FAILED)
		return;
	xkb_keymap* keymap = xkb_keymap_new_from_string(self->context, static_cast<const char*>(text),
		XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
	munmap(text, size);
	// A keymap that does not compile leaves the previous one in use.
	if (keymap == nullptr)
		return;
	// State and keymap are replaced together, since a state belongs to the keymap it was made
	// from.
	xkb_state_unref(self->state);
	xkb_keymap_unref(self->keymap);
	self->keymap = keymap;
	self->state = xkb_state_new(keymap);
}

// The array of keys already held is ignored: they neither send a press nor start to repeat.
void WaylandSeat::KeyboardEnter(void* data, wl_keyboard*, uint32, wl_surface* surface, wl_array*)
{
	auto* self = static_cast<WaylandSeat*>(data);
	self->keyboardWindow = WaylandWindow::Of(surface);
	if (self->keyboardWindow == nullptr)
		return;
	Event event;
	event.window = self->keyboardWindow;
	event.input.type = InputEvent::Type::activated;
	self->events.push_back(std::move(event));
}

void WaylandSeat::KeyboardLeave(void* data, wl_keyboard*, uint32, wl_surface*)
{
	auto* self = static_cast<WaylandSeat*>(data);
	self->keyboardWindow = nullptr;
	// A key left armed would resume typing in the next window to gain focus.
	self->ArmRepeat(0);
}

void WaylandSeat::KeyboardKey(void* data, wl_keyboard*, uint32 serial, uint32, uint32 key,
	uint32 state)
{
	auto* self = static_cast<WaylandSeat*>(data);
	// The keymap counts from 8, as X keycodes do.
	const uint32 code = key + 8;
	const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
	if (down) {
		self->pressSerial = serial;
		const bool repeats = self->keymap != nullptr && xkb_keymap_key_repeats(self->keymap, code);
		// The latest press takes over the repeat, and a key that does not repeat stops it. Hold A,
		// then B: B repeats, releasing A changes nothing, and releasing B ends it without A
		// resuming.
		self->ArmRepeat(repeats ? code : 0);
	} else if (code == self->repeatCode) {
		self->ArmRepeat(0);
	}
	self->Key(code, down);
}

void WaylandSeat::KeyboardModifiers(void* data, wl_keyboard*, uint32, uint32 depressed,
	uint32 latched, uint32 locked, uint32 group)
{
	auto* self = static_cast<WaylandSeat*>(data);
	// Modifier state changes only here, from the compositor's masks; key presses are not fed into
	// it. The group is passed as the locked layout.
	if (self->state != nullptr)
		xkb_state_update_mask(self->state, depressed, latched, locked, 0, 0, group);
}

// New values apply from the next ArmRepeat; a timer already running keeps its pace.
void WaylandSeat::KeyboardRepeatInfo(void* data, wl_keyboard*, int32 rate, int32 delay)
{
	auto* self = static_cast<WaylandSeat*>(data);
	self->repeatRate = rate;
	self->repeatDelay = delay;
}

// Starts the repeat of `code`, or stops it for 0. A rate of 0 from the compositor means no repeat,
// and testing it here also guards the division below.
void WaylandSeat::ArmRepeat(uint32 code)
{
	repeatCode = repeatRate > 0 ? code : 0;
	itimerspec timer = {};
	if (repeatCode != 0) {
		// A rate of 25 gives 40000000 ns. A rate of 1 gives a full second, which has to go into
		// the seconds field because nanoseconds must stay below 1000000000.
		const long interval = 1000000000L / repeatRate;
		timer.it_interval = {interval / 1000000000L, interval % 1000000000L};
		timer.it_value = {repeatDelay / 1000, long(repeatDelay % 1000) * 1000000L};
		// An initial value of zero would disarm the timer, so a delay of 0 becomes 1 ns.
		if (timer.it_value.tv_sec == 0 && timer.it_value.tv_nsec == 0)
			timer.it_value.tv_nsec = 1;
	}
	// With the timer left all zero this disarms it. Setting it also discards unread expirations,
	// so those of the old key are not counted for the new one.
	timerfd_settime(repeatFd, 0, &timer, nullptr);
}

uint32 WaylandSeat::Modifiers() const
{
	if (state == nullptr)
		return 0;
	auto active = [this](const char* name) {
		// The call returns -1 for a modifier the keymap lacks, hence the comparison with 0.
		return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
	};
	uint32 modifiers = 0;
	if (active(XKB_MOD_NAME_SHIFT))
		modifiers |= B_SHIFT_KEY;
	// Ctrl is the shortcut key here, so it counts as the command key too.
	if (active(XKB_MOD_NAME_CTRL))
		modifiers |= B_CONTROL_KEY | B_COMMAND_KEY;
	if (active(XKB_MOD_NAME_ALT))
		modifiers |= B_OPTION_KEY;
	return modifiers;
}

bool WaylandSeat::Translate(uint32 code, InputEvent* input)
{
	if (state == nullptr)
		return false;
	const xkb_keysym_t key = xkb_state_key_get_one_sym(state, code);
	// Modifiers and key code are filled in before any failure over missing text, because Key still
	// sends them in a modifiersChanged event.
	input->modifiers = Modifiers();
	input->key = int32(code);
	char text[16] = {};
	if (const char special = SpecialKeyByte(key)) {
		text[0] = special;
	} else if ((input->modifiers & B_CONTROL_KEY) != 0) {
		// With Ctrl the key's own character, not the control code it would type.
		xkb_keysym_to_utf8(key, text, sizeof(text));
	} else {
		xkb_state_key_get_utf8(state, code, text, sizeof(text));
	}
	if (text[0] == '\0')
		return false;
	input->bytes = text;
	// Only the first byte of the UTF-8 text: for é that is 195, and the cast keeps it from turning
	// negative.
	input->rawChar = uint8(text[0]);
	return true;
}

void WaylandSeat::Key(uint32 code, bool down)
{
	if (keyboardWindow == nullptr)
		return;
	Event event;
	event.window = keyboardWindow;
	event.input.type = down ? InputEvent::Type::keyDown : InputEvent::Type::keyUp;
	if (!Translate(code, &event.input)) {
		if (state == nullptr)
			return;
		// Shift_L to Hyper_R: Shift, Ctrl, Caps Lock, Meta, Alt, Super.
		const xkb_keysym_t key = xkb_state_key_get_one_sym(state, code);
		// Other keys without text, such as dead keys, queue nothing.
		if (key < XKB_KEY_Shift_L || key > XKB_KEY_Hyper_R)
			return;
		// Press and release of a modifier both end up as this type.
		event.input.type = InputEvent::Type::modifiersChanged;
	}
	events.push_back(std::move(event));
}
