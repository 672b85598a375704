#pragma once

#include <graphics/Canvas.h>
#include <support/SupportDefs.h>

#include <string>

// Canvases as PNG files: written as opaque 8-bit RGB, and read back to compare pictures.
// Failures return an error code and, when `error` is given, a sentence saying why.
class PngFile {
public:
	static status_t Write(const Canvas& canvas, const char* path, std::string* error = nullptr);
	// Writes the part of `area` that lies on the canvas.
	static status_t Write(const Canvas& canvas, IntRect area, const char* path,
		std::string* error = nullptr);
	// Resizes `canvas` to the picture and fills it; transparency is dropped.
	static status_t Read(const char* path, Canvas* canvas, std::string* error = nullptr);
};
