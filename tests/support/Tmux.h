#pragma once

#include <functional>
#include <string>

// A tmux server of the test's own with one pane running a plain shell, for programs that need a
// real terminal. Waits poll the pane and give up after a limit.
class Tmux {
public:
	static constexpr int kColumns = 100;
	static constexpr int kRows = 30;

	Tmux();
	~Tmux();
	Tmux(const Tmux&) = delete;
	Tmux& operator=(const Tmux&) = delete;

	bool Available() const { return started; }
	// Types `text` into the pane and presses Enter.
	void Type(const std::string& text);
	// A key as tmux names it ("x", "Escape").
	void Press(const std::string& key);
	// The pane's text, wrapped lines joined; with `escapes`, the colours as escape sequences and
	// every cell of a row, trailing spaces too.
	std::string Capture(bool escapes = false);
	// A pane variable such as "alternate_on".
	std::string Show(const std::string& variable);
	bool WaitFor(const std::function<bool()>& done);

private:
	std::string Run(const std::string& arguments);

	std::string socket;
	bool started = false;
};
