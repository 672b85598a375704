#pragma once

#include <display/DisplayBackend.h>
#include <display/terminal/TerminalEncoder.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One window that fills the terminal, two pixels per cell, in 24-bit colour where COLORTERM
// says the terminal has it and in its 256-colour palette elsewhere. Only changed cells are
// written, in one write per frame. The terminal is put back (mode, screen, cursor) on every way
// out: a normal exit, an uncaught exception, SIGINT, SIGTERM and SIGHUP.
class TerminalDisplay : public DisplayBackend {
public:
	// Null with `error` set when stdout is not a terminal or TERM names none that shows colours.
	static std::unique_ptr<TerminalDisplay> Open(std::string* error);
	~TerminalDisplay() override;

	void GetScreenSize(int32* width, int32* height) override;
	void WaitForInput(std::vector<InputEvent>* events) override;
	void Wake() override;
	void Update(WindowSurface& surface) override;
	void Remove(WindowSurface& surface) override;
	bool WindowsFillScreen() const override { return true; }

private:
	explicit TerminalDisplay(TerminalEncoder::Colours colours) : encoder(colours) {}
	void ReadSize();
	void ReadKeys(std::vector<InputEvent>* events);
	// Whether the surface is the window the terminal shows, the topmost shown one.
	bool TakesTerminal(WindowSurface& surface);
	void WriteFrame();

	int input = -1;  // the terminal's input, or -1 when stdin is no terminal
	std::mutex sizeMutex;
	int32 columns = 0;
	int32 rows = 0;
	WindowSurface* shown = nullptr;  // the window on the terminal
	uint64 shownOrder = 0;
	TerminalEncoder encoder;
	std::string frame;  // the bytes of one frame, kept to avoid allocating
};
