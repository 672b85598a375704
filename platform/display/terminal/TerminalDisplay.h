#pragma once

#include <display/DisplayBackend.h>
#include <display/terminal/TerminalEncoder.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One window that fills the terminal, two pixels per cell, in 24-bit colour where COLORTERM
// says the terminal has it, and elsewhere in the colours its terminfo description gives it (the
// 256-colour palette, or the nearest of 16 or 8 ANSI colours). Only changed cells are written,
// in one write per frame that never blocks: while a frame has not drained, later frames wait.
// The terminal is put back (mode, screen, cursor) on every way out: a normal exit, an uncaught
// exception, SIGINT, SIGTERM and SIGHUP; and while Ctrl-Z stops the run, which takes it again
// and draws it whole once continued. A run in a background process group leaves the modes and
// the keys alone. A terminal that went away (EIO, the end of its input) ends the run.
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
	std::string Failure() const override { return failure; }

private:
	explicit TerminalDisplay(TerminalEncoder::Colours colours) : encoder(colours) {}
	// Puts the terminal in raw mode (from the foreground only) and in the alternate screen, to
	// be drawn whole.
	void Take();
	void ReadSize();
	void ReadKeys(std::vector<InputEvent>* events);
	// Whether the surface is the window the terminal shows, the topmost shown one.
	bool TakesTerminal(WindowSurface& surface);
	// Writes what the terminal will take of the frame; true once all of it is written.
	bool Drain();
	void Lost();

	int input = -1;  // the terminal's input, or -1 when stdin is no terminal
	std::mutex sizeMutex;
	int32 columns = 0;
	int32 rows = 0;
	WindowSurface* shown = nullptr;  // the window on the terminal
	uint64 shownOrder = 0;
	TerminalEncoder encoder;
	std::string frame;  // the bytes of one frame, kept to avoid allocating
	size_t sent = 0;    // how many of them are written
	std::string failure;
};
