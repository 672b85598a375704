// A pointer device that lives as long as this program, driven by lines on standard input:
// "move X Y" (output pixels), "press", "release". Each line is answered with "ok" once the
// compositor has taken it. Tests run it beside sway, which has no pointer of its own headless.
#include <wayland-client.h>
#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <linux/input-event-codes.h>
#include <sstream>
#include <string>

namespace {

// Both are filled in by Global during the first roundtrip in main; either stays null if the
// compositor does not announce it.
zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

// Runs once for each global the compositor announces, and binds the two interfaces needed here at
// version 1. With several seats the first one is kept.
void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
	if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
		manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
			wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
	else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr)
		seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void GlobalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: virtual_pointer OUTPUT_WIDTH OUTPUT_HEIGHT\n");
		return 2;
	}
	const uint32_t width = uint32_t(std::atoi(argv[1]));
	const uint32_t height = uint32_t(std::atoi(argv[2]));
	wl_display* display = wl_display_connect(nullptr);
	if (display == nullptr) {
		std::fprintf(stderr, "virtual_pointer: no Wayland display\n");
		return 1;
	}
	wl_registry* registry = wl_display_get_registry(display);
	static const wl_registry_listener listener = {Global, GlobalRemoved};
	wl_registry_add_listener(registry, &listener, nullptr);
	// Waits until the compositor has answered the registry request, so Global has seen the initial
	// globals before `manager` is tested.
	wl_display_roundtrip(display);
	if (manager == nullptr) {
		std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointers\n");
		return 1;
	}
	zwlr_virtual_pointer_v1* pointer =
		zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
	wl_display_roundtrip(display);
	// endl flushes, so a test reading through a pipe gets this at once and knows it may start
	// sending commands.
	std::cout << "ready" << std::endl;
	uint32_t time = 0;
	std::string line;
	while (std::getline(std::cin, line)) {
		std::istringstream words(line);
		std::string command;
		words >> command;
		// Event timestamps are made up: they rise by 10 ms per line read, so the first is 10 and
		// the second 20.
		time += 10;
		if (command == "move") {
			uint32_t x = 0, y = 0;
			words >> x >> y;
			// The position is sent as a fraction of the given size: x 640 with a width of 1280 is
			// halfway across.
			zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
		} else if (command == "press" || command == "release") {
			zwlr_virtual_pointer_v1_button(pointer, time, BTN_LEFT,
				command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
								   : WL_POINTER_BUTTON_STATE_RELEASED);
		} else {
			// Answers here too, so a caller that waits for one reply per line does not hang; no
			// event is sent.
			std::cout << "unknown" << std::endl;
			continue;
		}
		// Ends the group of events, telling the compositor to handle the motion or button as one
		// complete step.
		zwlr_virtual_pointer_v1_frame(pointer);
		// Sends the buffered requests and waits for the compositor to process them, which is what
		// lets "ok" mean taken. A lost connection ends the program without that reply.
		if (wl_display_roundtrip(display) < 0)
			return 1;
		std::cout << "ok" << std::endl;
	}
	zwlr_virtual_pointer_v1_destroy(pointer);
	wl_display_roundtrip(display);
	wl_display_disconnect(display);
	return 0;
}
