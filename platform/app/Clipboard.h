#pragma once

#include <string>

// The application's clipboard for text.
class BClipboard {
public:
	static void SetText(const std::string& text);
	static std::string Text();
};
