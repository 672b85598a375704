/*
 * Gives tests settings that differ from counter to counter, and a printed form that the test
 * framework uses when a comparison fails.
 */
#pragma once

#include "settings/Settings.h"

#include <ostream>

// A whole settings state made from one counter: every key holds part of it, so a file that
// mixes two states cannot pass for one.
inline Settings CounterState(uint32 counter)
{
	Settings settings;
	settings.numfireworks = counter;
	// Sixteen bits fit a float exactly, so the value survives being stored as one; 0x01020304
	// gives 772.
	settings.gravity = double(counter & 0xFFFF);
	settings.updatespeed = ~counter;
	// Unsigned multiplication wraps around for large counters, which is well defined.
	settings.clearscreen = counter * 7;
	settings.standard = counter & 1;
	settings.swirlie = (counter & 2) != 0;
	settings.massive = (counter & 4) != 0;
	settings.multi = (counter & 8) != 0;
	// For 0x01020304 the color is {4, 3, 2, 1}, color_two is its reverse {1, 2, 3, 4} and
	// color_three is {251, 3, 253, 1}, so swapped colors are noticed.
	rgb_color color = {uint8(counter), uint8(counter >> 8), uint8(counter >> 16),
		uint8(counter >> 24)};
	settings.color_one = color;
	settings.color_two = {color.alpha, color.blue, color.green, color.red};
	settings.color_three = {uint8(~color.red), color.green, uint8(~color.blue), color.alpha};
	settings.color_mode = uint8(counter >> 3);
	return settings;
}

// For readable test failures.
inline void PrintTo(const Settings& settings, std::ostream* out)
{
	// to_string prints the channels as numbers, where streaming a uint8 would print a character.
	auto color = [](rgb_color c) {
		return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue)
			+ "," + std::to_string(c.alpha);
	};
	*out << "{numfireworks " << settings.numfireworks << ", gravity " << settings.gravity
		 << ", updatespeed " << settings.updatespeed << ", clearscreen " << settings.clearscreen
		 << ", kinds " << settings.standard << settings.swirlie << settings.massive
		 << settings.multi << ", colors " << color(settings.color_one) << " "
		 << color(settings.color_two) << " " << color(settings.color_three) << ", color_mode "
		 << int(settings.color_mode) << "}";
}
