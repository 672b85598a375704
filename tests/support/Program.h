#pragma once

#include <string>
#include <vector>

// A program run to its end, its standard output and errors kept together. Environment entries
// are "NAME=value" to set and "NAME" to unset.
struct Program {
	// 127 when the program cannot be run; -1 when a signal ended it or it ran past the limit of
	// two minutes, after which it is killed.
	int status = -1;
	std::string output;

	static Program Run(const std::vector<std::string>& arguments,
		const std::vector<std::string>& environment = {});
	// Whether `name` is a program on PATH.
	static bool Exists(const std::string& name);
};
