#pragma once

#include <display/InputEvent.h>

#include <vector>

class WaylandWindow;
struct wl_array;
struct wl_compositor;
struct wl_cursor_theme;
struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The pointer and the keyboard of a seat, as input for our windows. Keys are read with the
// compositor's keymap; held keys repeat at the compositor's rate, as clients do it themselves here.
class WaylandSeat {
public:
	// Input for `window`; mouse positions are in its surface's coordinates and carry no surface.
	struct Event {
		WaylandWindow* window = nullptr;
		InputEvent input;
	};

	WaylandSeat(wl_seat* seat, wl_compositor* compositor, wl_shm* shm);
	~WaylandSeat();
	WaylandSeat(const WaylandSeat&) = delete;
	WaylandSeat& operator=(const WaylandSeat&) = delete;

	wl_seat* Seat() const { return seat; }
	// The serial of the latest press of a key or a button, for a popup's grab.
	uint32 LastPressSerial() const { return pressSerial; }
	// Windows that hide the pointer while it is over them (full-screen ones).
	void SetHidesPointer(WaylandWindow* window, bool hides);
	// The window is going: no more input names it.
	void Forget(WaylandWindow* window);

	// Readable when a held key is due to repeat.
	int RepeatFd() const { return repeatFd; }
	// Takes what arrived since the last call, repeats of held keys included.
	void TakeEvents(std::vector<Event>* events);

private:
	static void Capabilities(void* data, wl_seat* seat, uint32 capabilities);
	static void Name(void* data, wl_seat* seat, const char* name);
	static void PointerEnter(void* data, wl_pointer* pointer, uint32 serial, wl_surface* surface,
		int32 x, int32 y);
	static void PointerLeave(void* data, wl_pointer* pointer, uint32 serial, wl_surface* surface);
	static void PointerMotion(void* data, wl_pointer* pointer, uint32 time, int32 x, int32 y);
	static void PointerButton(void* data, wl_pointer* pointer, uint32 serial, uint32 time,
		uint32 button, uint32 state);
	static void PointerAxis(void* data, wl_pointer* pointer, uint32 time, uint32 axis, int32 value);
	static void PointerFrame(void* data, wl_pointer* pointer);
	static void PointerAxisSource(void* data, wl_pointer* pointer, uint32 source);
	static void PointerAxisStop(void* data, wl_pointer* pointer, uint32 time, uint32 axis);
	static void PointerAxisDiscrete(void* data, wl_pointer* pointer, uint32 axis, int32 discrete);
	static void KeyboardKeymap(void* data, wl_keyboard* keyboard, uint32 format, int32 fd,
		uint32 size);
	static void KeyboardEnter(void* data, wl_keyboard* keyboard, uint32 serial, wl_surface* surface,
		wl_array* keys);
	static void KeyboardLeave(void* data, wl_keyboard* keyboard, uint32 serial,
		wl_surface* surface);
	static void KeyboardKey(void* data, wl_keyboard* keyboard, uint32 serial, uint32 time,
		uint32 key, uint32 state);
	static void KeyboardModifiers(void* data, wl_keyboard* keyboard, uint32 serial,
		uint32 depressed, uint32 latched, uint32 locked, uint32 group);
	static void KeyboardRepeatInfo(void* data, wl_keyboard* keyboard, int32 rate, int32 delay);

	void Pointer(InputEvent::Type type);
	void ShowCursor(uint32 serial);
	// Fills the key's bytes and modifiers; false for a key that gives nothing to a window.
	bool Translate(uint32 code, InputEvent* input);
	void Key(uint32 code, bool down);
	void ArmRepeat(uint32 code);
	uint32 Modifiers() const;

	wl_seat* seat;
	wl_compositor* compositor;
	wl_shm* shm;
	wl_pointer* pointer = nullptr;
	wl_keyboard* keyboard = nullptr;
	wl_cursor_theme* cursorTheme = nullptr;
	wl_surface* cursorSurface = nullptr;
	xkb_context* context = nullptr;
	xkb_keymap* keymap = nullptr;
	xkb_state* state = nullptr;
	std::vector<Event> events;
	std::vector<WaylandWindow*> hidingPointer;

	WaylandWindow* pointerWindow = nullptr;
	uint32 enterSerial = 0;
	BPoint where;
	uint32 buttons = 0;
	uint32 lastButton = 0;  // the last pressed, its time and place, to count clicks
	uint32 lastPressTime = 0;
	BPoint lastPressWhere;
	int32 clicks = 0;

	WaylandWindow* keyboardWindow = nullptr;
	uint32 pressSerial = 0;
	int repeatFd = -1;
	int32 repeatRate = 25;    // keys a second
	int32 repeatDelay = 600;  // ms
	uint32 repeatCode = 0;    // the held key that repeats, 0 for none
};
