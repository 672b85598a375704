#pragma once

#include "ConfigHome.h"
#include "saver/VelkSaver.h"
#include "settings/Settings.h"

#include <app/AppDefs.h>
#include <app/Message.h>
#include <display/headless/HeadlessDisplay.h>
#include <interface/Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// The panel as the preferences window shows it: a saver object reads a settings file in a
// private directory and builds its panel in a host view at (10, 10) of a window on the headless
// display. A "panel point" is in the panel's own coordinates.
class PanelTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Stores `stored`, then opens the panel from the file.
	void OpenPanel(const Settings& stored = Settings());
	// Closes the panel, if open, and opens a new one from the file as it is.
	void ReopenPanel();
	// The panel in the host window.
	BView* Panel();
	// Sends a message to the panel and waits until it is handled.
	void Send(BMessage message);
	// The settings file as the next saver would read it.
	Settings Stored() const;
	// True while the file holds, byte for byte, what OpenPanel stored.
	bool NothingStored() const;

	void WaitIdle();
	void ClickPanel(BPoint where);
	void Click(BWindow* window, BPoint where);
	// Clicks the middle of the named view of `window`.
	void ClickView(BWindow* window, const char* name);
	// The same, without waiting for quiet: for while something is kept busy on purpose.
	void ClickViewUnsettled(BWindow* window, const char* name);
	// Moves the pointer to a panel point and lets the panel handle it.
	void MovePointerTo(BPoint where);
	// Drags `color` from another window and releases it at a panel point.
	void DropColor(rgb_color color, BPoint where);
	// The colour the swatch of a slot shows.
	rgb_color SwatchColor(int slot);
	// The newest window with this title, or nullptr.
	BWindow* FindWindow(const char* title) const;
	// Presses a button of the open alert titled `title` and waits until the panel has taken the
	// answer; false when there is no such alert.
	bool AnswerAlert(const char* title, int32 button);
	// Selects an item of an open pop-up menu field by clicking it.
	void ChooseMenuItem(BWindow* window, const char* fieldName, const char* itemLabel);
	// Runs `read` on the named view of `window` with the window locked.
	template <class View, class Result>
	Result Inspect(BWindow* window, const char* name, const std::function<Result(View&)>& read)
	{
		window->Lock();
		View* view = dynamic_cast<View*>(window->FindView(name));
		Result result{};
		if (view != nullptr)
			result = read(*view);
		else
			ADD_FAILURE() << "no view \"" << name << "\" of the right kind";
		window->Unlock();
		return result;
	}
	int32 ValueOf(BWindow* window, const char* name);
	bool IsEnabled(BWindow* window, const char* name);
	std::string TextOf(BWindow* window, const char* name);
	// The pixel the host window presented at a panel point (the first of its block at a device
	// scale).
	uint32 PanelPixel(BPoint where);

	HeadlessDisplay* display = nullptr;
	BWindow* hostWindow = nullptr;
	BView* hostView = nullptr;
	std::unique_ptr<VelkSaver> saver;
	ConfigHome settingsHome;
	std::string storedBytes;

private:
	std::string FileBytes() const;
};

// A window with a colour control that the tests drag colours out of, as a user drags one from
// another application.
class ColorSource {
public:
	explicit ColorSource(rgb_color color);
	~ColorSource();
	// Presses on the control's swatch and moves past the drag threshold.
	void StartDrag(HeadlessDisplay* display);

private:
	BWindow* window = nullptr;
};

// For readable failures.
void PrintTo(const rgb_color& color, std::ostream* out);
void PrintTo(const Settings& settings, std::ostream* out);

inline constexpr uint32 Pixel(rgb_color color)
{
	return (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

// Where a point of `window` lies on the headless display, which counts device pixels.
inline BPoint OnScreen(const BWindow* window, BPoint where)
{
	const BPoint logical = window->ConvertToScreen(where);
	const auto scale = float(window->DeviceScale());
	return BPoint(logical.x * scale, logical.y * scale);
}

inline BPoint MiddleOf(BRect rect)
{
	return BPoint(std::floor((rect.left + rect.right) / 2),
		std::floor((rect.top + rect.bottom) / 2));
}

// The panel's parts of slots 1, 2 and 3, indexed by slot - 1.
inline BRect SwatchOf(int slot)
{
	return BRect(105, 30, 145, 55).OffsetByCopy(0, 30 * (slot - 1));
}
inline rgb_color Settings::*const kSlotColors[3] = {&Settings::color_one, &Settings::color_two,
	&Settings::color_three};
inline const char* const kColorButtons[3] = {"Color1Button", "Color2Button", "Color3Button"};
inline const char* const kRandomBoxes[3] = {"RandOne", "RandTwo", "RandThree"};
