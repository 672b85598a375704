#pragma once

#include <support/SupportDefs.h>

struct font_height {
	float ascent = 0;
	float descent = 0;
	float leading = 0;
};

// A face (found with fontconfig, rendered with FreeType) at a size in pixels.
class BFont {
public:
	BFont();  // the plain face at 12 px
	BFont(const BFont&) = default;
	BFont& operator=(const BFont&) = default;

	void SetSize(float size);
	float Size() const { return size; }
	void SetBold(bool bold);
	bool IsBold() const { return bold; }

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetHeight(font_height* height) const;

	bool operator==(const BFont& other) const = default;

private:
	float size = 12;
	bool bold = false;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
