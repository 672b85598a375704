#pragma once

#include <optional>

// How many colours the terminfo description of terminal `type` gives it (0 where it has none),
// or nothing where terminfo does not know the terminal. Apart from the display, since terminfo's
// header defines names such as `columns` and `lines` as macros.
std::optional<int> TerminfoColours(const char* type, int fd);
