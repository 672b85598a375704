#pragma once

#include <display/Display.h>
#include <display/DisplayBackend.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// SDL's types stay opaque here, so that its headers reach no includer.
struct SDL_Rect;
struct SDL_Window;
union SDL_Event;

// SDL2 windows: several at once, full screen, windowed, or drawing into a foreign X window.
// Frames are presented into each window's surface, pushing only the tiles that changed.
class SdlDisplay : public DisplayBackend {
public:
	// Null with `error` set when there is no display or the foreign window does not exist.
	static std::unique_ptr<SdlDisplay> Open(const DisplayOptions& options, std::string* error);
	~SdlDisplay() override;

	void GetScreenSize(int32* width, int32* height) override;
	void WaitForInput(std::vector<InputEvent>* events) override;
	void Wake() override;
	void Update(WindowSurface& surface) override;
	void Remove(WindowSurface& surface) override;

private:
	struct Native {
		SDL_Window* window = nullptr;
		bool foreign = false;
		bool shown = false;
		bool fullScreen = false;
		bool pushAll = true;  // the window surface holds nothing we know of
		int32 pushedWidth = 0;
		int32 pushedHeight = 0;
		std::string title;
	};

	SdlDisplay() = default;
	void Translate(const SDL_Event& event, std::vector<InputEvent>* events);
	// Each fills in `input` and returns the id of the SDL window it came from, or 0 when the
	// event brings nothing to route.
	uint32 TranslateMouse(const SDL_Event& event, InputEvent* input);
	uint32 TranslateKey(const SDL_Event& event, InputEvent* input);
	uint32 TranslateWindowEvent(const SDL_Event& event, InputEvent* input);
	// The daemon's window is gone: its surface is asked to close, once.
	void ReportLostWindow(std::vector<InputEvent>* events);
	std::shared_ptr<WindowSurface> SurfaceFor(uint32 windowId);
	void Create(WindowSurface& surface, Native& native);
	void Present(WindowSurface& surface, Native& native);
	void FollowForeignWindow(SDL_Window* window);

	uint64 foreignWindow = 0;
	bool foreignBound = false;
	bool lostReported = false;
	// Wakes come through an eventfd rather than an SDL event: SDL wakes its wait with a message
	// to one of its windows, which never arrives when that window is a foreign one.
	int wakeFd = -1;
	int xFd = -1;  // SDL's connection to the X server, once it has a window
	uint32 buttons = 0;
	std::map<WindowSurface*, Native> natives;
	std::map<uint32, WindowSurface*> byId;
	std::mutex sizeMutex;
	int32 screenWidth = 0;
	int32 screenHeight = 0;
	std::vector<SDL_Rect> pushed;  // kept to present without allocating
};
