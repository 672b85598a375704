#include <display/terminal/TerminfoColours.h>

#include <curses.h>
#include <term.h>

std::optional<int> TerminfoColours(const char* type, int fd)
{
	// With a place for the error, terminfo prints none of its own.
	int error = 0;
	if (setupterm(type, fd, &error) != OK)
		return std::nullopt;
	const int count = tigetnum("colors");
	del_curterm(cur_term);
	cur_term = nullptr;
	return count > 0 ? count : 0;
}
