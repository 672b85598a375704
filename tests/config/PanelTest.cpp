/*
 * Drives the settings panel as a user would and reads back what came of it, on an in-memory
 * display that the whole test program shares with one application. A test stores settings and
 * opens the panel first, since clicks, drops and pixel reads all go through the host window made
 * there. Input is turned from panel or view coordinates into screen points, and the helpers then
 * mostly wait for the display to go idle, so results can be read at once from pixels, controls or
 * the settings file.
 */
#include "PanelTest.h"
#include "RunningApp.h"

#include <app/Application.h>
#include <app/Messenger.h>
#include <interface/Alert.h>
#include <interface/Button.h>
#include <interface/ColorControl.h>
#include <interface/Menu.h>
#include <interface/MenuField.h>
#include <interface/MenuItem.h>
#include <interface/StringView.h>
#include <interface/TextControl.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// One application for the whole test program.
class ApplicationEnvironment : public testing::Environment {
public:
	void SetUp() override { running.emplace(); }
	void TearDown() override { running.reset(); }

private:
	// Empty until SetUp, so that no application is started while static objects are still being
	// initialised.
	std::optional<RunningApp> running;
};

// Initialising this pointer registers the environment before the tests run; googletest owns the
// object and deletes it.
const testing::Environment* const environment =
	testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Must equal the left top of the host view in ReopenPanel: panel point (125, 57) is window point
// (135, 67).
constexpr BPoint kPanelOrigin(10, 10);

}  // namespace

void PanelTest::SetUp()
{
	display = HeadlessDisplay::Get();
	ASSERT_NE(display, nullptr);
}

void PanelTest::TearDown()
{
	WaitIdle();
	// An alert left open holds up the window that asked until it closes, so alerts go first.
	for (bool alerts : {true, false}) {
		// Counts down because a window that quits may leave the list, which would shift the
		// indexes after it.
		for (int32 i = be_app->CountWindows() - 1; i >= 0; i--) {
			BWindow* window = be_app->WindowAt(i);
			if (window != nullptr && (dynamic_cast<BAlert*>(window) != nullptr) == alerts
				&& window->Lock())
				window->Quit();
		}
		// Lets the windows that waited on alerts resume before the second pass quits them.
		WaitIdle();
	}
	// Goes last, once the windows holding the view it configured are closed.
	saver.reset();
}

void PanelTest::OpenPanel(const Settings& stored)
{
	ASSERT_TRUE(WriteSettings(stored));
	// Taken before the panel opens, so NothingStored also notices a write made by merely opening
	// it.
	storedBytes = FileBytes();
	ReopenPanel();
}

// Leaves the settings file and the remembered bytes alone, so the new panel starts from whatever
// is stored now.
void PanelTest::ReopenPanel()
{
	if (hostWindow != nullptr && hostWindow->Lock())
		hostWindow->Quit();
	saver = std::make_unique<VelkSaver>(nullptr, 0);
	// Be rectangles include both edges, so this is 520 by 270 pixels, and the host view below is
	// 240 by 250.
	hostWindow = new BWindow(BRect(100, 100, 619, 369), "BeVELK", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	hostView = new BView(BRect(10, 10, 249, 259), "host", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
	hostWindow->AddChild(hostView);
	saver->StartConfig(hostView);
	hostWindow->Show();
	WaitIdle();
}

BView* PanelTest::Panel()
{
	hostWindow->Lock();
	BView* panel = hostWindow->FindView("ConfigView");
	hostWindow->Unlock();
	return panel;
}

void PanelTest::Send(BMessage message)
{
	ASSERT_EQ(BMessenger(Panel()).SendMessage(&message), B_OK);
	WaitIdle();
}

Settings PanelTest::Stored() const
{
	return ReadSettings();
}

// Compares raw bytes: a rewrite that yields the same bytes counts as nothing stored.
bool PanelTest::NothingStored() const
{
	return FileBytes() == storedBytes;
}

// A file that cannot be opened reads as an empty string.
std::string PanelTest::FileBytes() const
{
	std::ifstream file(settingsHome.File(kSettingsFileName), std::ios::binary);
	std::ostringstream bytes;
	bytes << file.rdbuf();
	return bytes.str();
}

void PanelTest::WaitIdle()
{
	display->WaitUntilIdle();
}

void PanelTest::Click(BWindow* window, BPoint where)
{
	display->Click(OnScreen(window, where));
	WaitIdle();
}

void PanelTest::ClickPanel(BPoint where)
{
	Click(hostWindow, where + kPanelOrigin);
}

void PanelTest::ClickView(BWindow* window, const char* name)
{
	ClickViewUnsettled(window, name);
	WaitIdle();
}

// Returns with the click possibly still being handled, for callers that must act before the
// windows settle.
void PanelTest::ClickViewUnsettled(BWindow* window, const char* name)
{
	window->Lock();
	BView* view = window->FindView(name);
	BPoint where;
	if (view != nullptr)
		where = view->ConvertToWindow(MiddleOf(view->Bounds()));
	window->Unlock();
	// Checked only after unlocking, because a failed assertion returns from here and would leave
	// the window locked.
	ASSERT_NE(view, nullptr) << "no view \"" << name << "\"";
	display->Click(OnScreen(window, where));
}

void PanelTest::MovePointerTo(BPoint where)
{
	display->MoveMouse(OnScreen(hostWindow, where + kPanelOrigin));
	WaitIdle();
}

void PanelTest::DropColor(rgb_color color, BPoint where)
{
	ColorSource source(color);
	WaitIdle();
	source.StartDrag(display);
	MovePointerTo(where);
	display->ReleaseMouse(OnScreen(hostWindow, where + kPanelOrigin));
	// The drop is handled before `source` goes out of scope and closes its window.
	WaitIdle();
}

// Reads the screen, not the settings: a pixel of 0x0a141e gives (10, 20, 30), with alpha set to
// 255.
rgb_color PanelTest::SwatchColor(int slot)
{
	const uint32 pixel = PanelPixel(MiddleOf(SwatchOf(slot)));
	return make_color(uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel), 255);
}

BWindow* PanelTest::FindWindow(const char* title) const
{
	for (int32 i = be_app->CountWindows() - 1; i >= 0; i--) {
		BWindow* window = be_app->WindowAt(i);
		if (window != nullptr && std::string(window->Title()) == title)
			return window;
	}
	return nullptr;
}

// Returns false if no window has the title or the one found is not an alert. Button 2 is the view
// "_button2_".
bool PanelTest::AnswerAlert(const char* title, int32 button)
{
	WaitIdle();
	BWindow* alert = FindWindow(title);
	if (dynamic_cast<BAlert*>(alert) == nullptr)
		return false;
	// The alert lasts until the panel's thread has resumed, so quiet comes only once the panel
	// has finished with the message that asked.
	ClickView(alert, ("_button" + std::to_string(button) + "_").c_str());
	return true;
}

void PanelTest::ChooseMenuItem(BWindow* window, const char* fieldName, const char* itemLabel)
{
	window->Lock();
	BMenuField* field = dynamic_cast<BMenuField*>(window->FindView(fieldName));
	BPoint button;
	std::string menuName;
	if (field != nullptr) {
		button = field->ConvertToWindow(MiddleOf(field->MenuFrame()));
		menuName = field->Menu()->Name();
	}
	window->Unlock();
	ASSERT_NE(field, nullptr) << "no menu field \"" << fieldName << "\"";
	Click(window, button);

	// The open menu is a window of its own, titled with the menu's name.
	BWindow* menuWindow = FindWindow(menuName.c_str());
	ASSERT_NE(menuWindow, nullptr) << "the menu did not open";
	window->Lock();
	BRect itemFrame;
	for (int32 i = 0; i < field->Menu()->CountItems(); i++) {
		if (std::string(field->Menu()->ItemAt(i)->Label()) == itemLabel)
			itemFrame = field->Menu()->ItemAt(i)->Frame();
	}
	window->Unlock();
	// A label that matched nothing leaves the default rectangle, which is invalid.
	ASSERT_TRUE(itemFrame.IsValid()) << "no item \"" << itemLabel << "\"";
	Click(menuWindow, MiddleOf(itemFrame));
}

int32 PanelTest::ValueOf(BWindow* window, const char* name)
{
	return Inspect<BControl, int32>(window, name,
		[](BControl& control) { return control.Value(); });
}

bool PanelTest::IsEnabled(BWindow* window, const char* name)
{
	return Inspect<BControl, bool>(window, name,
		[](BControl& control) { return control.IsEnabled(); });
}

std::string PanelTest::TextOf(BWindow* window, const char* name)
{
	return Inspect<BView, std::string>(window, name, [](BView& view) {
		if (BTextControl* control = dynamic_cast<BTextControl*>(&view))
			return std::string(control->Text());
		if (BStringView* label = dynamic_cast<BStringView*>(&view))
			return std::string(label->Text());
		// Records a failure without ending the test; the caller gets an empty string.
		ADD_FAILURE() << "\"" << view.Name() << "\" shows no text";
		return std::string();
	});
}

// At scale 2, panel point (125, 57) is device pixel (270, 134). Points past the right or bottom
// edge give 0xffffffff.
uint32 PanelTest::PanelPixel(BPoint where)
{
	const Canvas pixels = display->Pixels(hostWindow);
	const auto scale = float(hostWindow->DeviceScale());
	const BPoint at((where.x + kPanelOrigin.x) * scale, (where.y + kPanelOrigin.y) * scale);
	if (at.x >= pixels.Width() || at.y >= pixels.Height())
		return 0xffffffff;
	return pixels.PixelAt(int32(at.x), int32(at.y));
}

ColorSource::ColorSource(rgb_color color)
{
	// Starts at x 700, clear of the host window's right edge at 619, so neither covers the other.
	window = new BWindow(BRect(700, 100, 1099, 219), "Palette", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE);
	BColorControl* control =
		new BColorControl(BPoint(0, 0), B_CELLS_32x8, 10, "palette", nullptr, false);
	control->SetValue(color);
	window->AddChild(control);
	window->Show();
}

ColorSource::~ColorSource()
{
	if (window->Lock())
		window->Quit();
}

// Leaves the mouse button down with the drag under way; the caller moves on and releases it.
void ColorSource::StartDrag(HeadlessDisplay* display)
{
	window->Lock();
	BColorControl* control = dynamic_cast<BColorControl*>(window->FindView("palette"));
	const BPoint swatch = control->ConvertToWindow(MiddleOf(control->SwatchFrame()));
	window->Unlock();
	const BPoint screen = OnScreen(window, swatch);
	display->PressMouse(screen);
	// The pointer has to travel with the button down for the press to become a drag.
	display->MoveMouse(screen + BPoint(10, 10));
	display->WaitUntilIdle();
}

// googletest finds this by argument type when a comparison fails. The casts matter because a uint8
// prints as a character: 65 would show as A.
void PrintTo(const rgb_color& color, std::ostream* out)
{
	*out << "(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue) << ", "
		 << int(color.alpha) << ")";
}

void PrintTo(const Settings& settings, std::ostream* out)
{
	*out << "{numfireworks " << settings.numfireworks << ", gravity " << settings.gravity
		 << ", updatespeed " << settings.updatespeed << ", clearscreen " << settings.clearscreen
		 << ", standard " << settings.standard << ", swirlie " << settings.swirlie << ", massive "
		 << settings.massive << ", multi " << settings.multi << ", color_one ";
	PrintTo(settings.color_one, out);
	*out << ", color_two ";
	PrintTo(settings.color_two, out);
	*out << ", color_three ";
	PrintTo(settings.color_three, out);
	*out << ", color_mode " << int(settings.color_mode) << "}";
}
