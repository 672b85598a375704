/*
 * Converts settings to and from text by overloading on the type of the value. `key.member` is a
 * variant of pointers to members of Settings: std::visit picks the pointer, and the type it leads
 * to selects the Parse, Format or Expected overload. A setting of a new type therefore needs one
 * overload of each. Parsers accept the whole text or refuse it.
 */
#include "SettingText.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace {

// from_chars stops at the first character it can't use, so "12x" is refused by the check on `end`;
// signs, leading spaces and overflow fail too.
bool Parse(std::string_view text, uint32* value)
{
	auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
	return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Goes through uint32 so that 256 is refused instead of wrapping to 0.
bool Parse(std::string_view text, uint8* value)
{
	uint32 number;
	if (!Parse(text, &number) || number > 255)
		return false;
	*value = uint8(number);
	return true;
}

// The file keeps gravity as a float, so it must be finite as one.
bool Parse(std::string_view text, double* value)
{
	auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
	return !text.empty() && error == std::errc() && end == text.data() + text.size()
		&& std::isfinite(float(*value));
}

bool Parse(std::string_view text, bool* value)
{
	if (text != "true" && text != "false")
		return false;
	*value = text == "true";
	return true;
}

// "1,2,3" fills three parts and keeps alpha at 255; "1,2" ends with count 2 and is refused, as is
// "1,2,3,4," for its last comma.
bool Parse(std::string_view text, rgb_color* value)
{
	uint8 parts[4] = {0, 0, 0, 255};
	int count = 0;
	while (count < 4) {
		size_t comma = text.find(',');
		if (!Parse(text.substr(0, comma), &parts[count++]))
			return false;
		if (comma == std::string_view::npos)
			break;
		text.remove_prefix(comma + 1);
		if (count == 4)
			return false;
	}
	if (count < 3)
		return false;
	*value = rgb_color{parts[0], parts[1], parts[2], parts[3]};
	return true;
}

std::string Format(uint32 value)
{
	return std::to_string(value);
}

std::string Format(uint8 value)
{
	return std::to_string(value);
}

std::string Format(double value)
{
	char text[32];
	// Formatted as a float, the shortest digits that read back the same are written: 0.1 gives
	// "0.1", not the longer digits of its double value.
	auto [end, error] = std::to_chars(text, text + sizeof(text), float(value));
	return std::string(text, end);
}

std::string Format(bool value)
{
	return value ? "true" : "false";
}

std::string Format(rgb_color value)
{
	return std::to_string(value.red) + "," + std::to_string(value.green) + ","
		+ std::to_string(value.blue) + "," + std::to_string(value.alpha);
}

const char* Expected(uint32)
{
	return "a whole number from 0 to 4294967295";
}
const char* Expected(uint8)
{
	return "a whole number from 0 to 255";
}
const char* Expected(double)
{
	return "a finite number";
}
const char* Expected(bool)
{
	return "true or false";
}
const char* Expected(rgb_color)
{
	return "R,G,B or R,G,B,A, each from 0 to 255 (alpha 255 when left out)";
}

}  // namespace

std::string FormatSetting(const SettingKey& key, const Settings& settings)
{
	return std::visit([&](auto member) { return Format(settings.*member); }, key.member);
}

std::string ExpectedFor(const SettingKey& key)
{
	if (key.largest != UINT32_MAX)
		return "a whole number from 0 to " + std::to_string(key.largest);
	// The default Settings only supplies a value of the right type to choose the overload.
	return std::visit([](auto member) { return Expected(Settings().*member); }, key.member);
}

bool ParseSetting(const SettingKey& key, std::string_view text, Settings* settings)
{
	return std::visit(
		[&](auto member) {
			// Parsing works on a copy, because a refused text such as "12x" may already have
			// written 12 to it.
			auto value = settings->*member;
			if (!Parse(text, &value))
				return false;
			if constexpr (std::is_same_v<decltype(value), uint32>) {
				if (value > key.largest)
					return false;
			}
			settings->*member = value;
			return true;
		},
		key.member);
}
