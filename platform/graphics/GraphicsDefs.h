#pragma once

#include <support/SupportDefs.h>

struct rgb_color {
	uint8 red = 0;
	uint8 green = 0;
	uint8 blue = 0;
	uint8 alpha = 0;

	bool operator==(const rgb_color& other) const = default;
	// The canvas pixel format, 0x00RRGGBB; alpha is not carried.
	uint32 Pixel() const { return (uint32(red) << 16) | (uint32(green) << 8) | blue; }
};

constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}

// Only the two solid patterns exist: fills take the high or the low colour.
struct pattern {
	uint8 data[8];
	bool operator==(const pattern& other) const = default;
};

inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

// A view colour that tells the window not to erase the view before it draws.
inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
