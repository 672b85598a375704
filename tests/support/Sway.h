#pragma once

#include "Compositor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// A private sway compositor on its headless backend for one test process, with one output of the
// given size. It points WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK at itself and unsets DISPLAY
// while it lives. sway refuses to run as root: run so, the compositor runs as the unprivileged
// user nobody in a runtime directory of its own, and clients keep the test's user. A virtual
// keyboard and a virtual pointer stay attached, so that clients hold them before input is sent.
class Sway {
public:
	struct Window {
		std::string title;
		int x = 0;
		int y = 0;
		int width = 0;
		int height = 0;
		bool fullScreen = false;
		// Who frames it: "csd" for the client, else sway's kind of border ("normal" has a title
		// bar).
		std::string border;
	};

	struct Picture {
		int width = 0;
		int height = 0;
		std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row

		uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
		// Pixels with a channel above `level`.
		int Brighter(uint32_t level) const;
		// Pixels brighter than the compositor's dark background.
		int Lit() const;
		// From a binary portable pixmap (P6); empty when it is none.
		static Picture FromPpm(const std::string& data);
	};

	explicit Sway(int width = 1280, int height = 1024);
	~Sway();
	Sway(const Sway&) = delete;
	Sway& operator=(const Sway&) = delete;

	// False, with the reason in Problem(), when sway is not installed or did not start.
	bool Available() const { return pid > 0; }
	const std::string& Problem() const { return problem; }

	// A second output of that size to the right of the first, as a monitor plugged in.
	bool AddOutput(int width, int height);
	// The first output shows each of its logical pixels as scale x scale of its own, as on a
	// dense monitor, and magnifies a client's buffer of a smaller scale without blending.
	bool SetScale(int scale);

	// Mapped windows of the application id, oldest first, at the area of their content.
	std::vector<Window> Windows(const std::string& appId) const;
	// What the output shows, or the part of it that `area` covers; empty when grim fails.
	Picture Screenshot(const Window* area = nullptr) const;
	// Key presses through the compositor, as wtype names keys ("Tab", "space", "a").
	bool PressKeys(const std::vector<std::string>& keys) const;
	// Holds a key down for that long, as a user who waits for it to repeat.
	bool HoldKey(const std::string& key, int milliseconds) const;
	// The pointer through the compositor, at a point of the output, and its primary button.
	bool MovePointer(int x, int y);
	bool PressButton();
	bool ReleaseButton();
	bool Click(int x, int y) { return MovePointer(x, y) && PressButton() && ReleaseButton(); }

	// Asks the window of that title to close, as its close button or a shortcut of sway's would.
	bool Close(const std::string& title) const;
	// Locks the session with swaylock, which covers the output in kLockColour, until Unlock; that
	// unlocks by the lock's own signal, since typing a password needs one known for our user.
	static constexpr uint32_t kLockColour = 0x2040c0;
	bool Lock();
	bool Unlock();
	// Stops the compositor and lets it go on, as one too busy to read from its clients.
	void Pause();
	void Resume();

	// Checks `done` until it holds or the limit passes.
	static bool WaitFor(const std::function<bool()>& done, int limitSeconds = 60);
	// Ends the compositor, as a crash would.
	void Kill();

private:
	// Runs `command` through the shell in the session; its standard output, and its status.
	std::string Run(const std::string& command, int* status = nullptr) const;
	bool StartPointer(int width, int height);
	// Sends a line to the pointer's program and waits for its answer.
	bool Pointer(const std::string& command);

	int firstWidth = 0;
	pid_t pid = -1;
	pid_t keyboard = -1;
	pid_t pointer = -1;
	pid_t lock = -1;
	FILE* pointerInput = nullptr;
	FILE* pointerAnswers = nullptr;
	std::string problem;
	std::string directory;
	std::string runtime;
	std::unique_ptr<Compositor::Session> session;
};
