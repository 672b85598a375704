/*
 * Shows a saver's settings panel beside a running preview, and starts full-screen test runs on
 * request. The panel, the preview and the test runs use separate saver objects. Ends of runs come
 * back as messages, so `testing`, `previewEnded` and `closing` change only on the window's thread.
 * Closing takes several rounds: QuitRequested refuses while something runs, and the message that
 * reports its end posts the request again.
 */
#include "SettingsWindow.h"

#include "ModuleLoader.h"
#include "MonitorSavers.h"
#include "SaverWindow.h"
#include "settings/Settings.h"

#include <app/Application.h>
#include <app/Message.h>
#include <interface/Button.h>
#include <interface/ControlLook.h>
#include <interface/View.h>
#include <screensaver/ScreenSaver.h>

#include <cstdio>
#include <stdexcept>

namespace {

// The layout, in the window's coordinates; the window's content is 520x270.
constexpr BRect kContent(0, 0, 519, 269);
constexpr BRect kPanelFrame(10, 10, 249, 259);
constexpr BRect kPreviewFrame(260, 10, 509, 197);
constexpr BRect kTestFrame(260, 215, 340, 240);

}  // namespace

SettingsWindow::SettingsWindow(ModuleLoader& module, std::unique_ptr<BScreenSaver> panel,
	std::unique_ptr<BScreenSaver> previewSaver)
	: BWindow(kContent.OffsetByCopy(kLeftTop.x, kLeftTop.y), "BeVELK", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	  module(module),
	  panelSaver(std::move(panel))
{
	auto* background = new BView(Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(ControlLook::panel);
	AddChild(background);

	auto* panelHost = new BView(kPanelFrame, "panel", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	panelHost->SetViewColor(ControlLook::panel);
	background->AddChild(panelHost);
	panelSaver->StartConfig(panelHost);

	BView* previewView = SaverRunner::NewView(kPreviewFrame);
	// NewView makes a view that follows all sides; here it is pinned to its place beside the
	// panel.
	previewView->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_TOP);
	background->AddChild(previewView);
	preview = std::make_unique<SaverRunner>(std::move(previewSaver), previewView, true);

	background->AddChild(new BButton(kTestFrame, "test", "Test", new BMessage(kTest)));
}

void SettingsWindow::Show()
{
	BWindow::Show();
	preview->Start();
}

bool SettingsWindow::QuitRequested()
{
	// Everything that draws in or over this window ends first; each end asks again.
	closing = true;
	// With a test and the preview both running, the first request ends the test, the second stops
	// the preview and the third closes the window.
	if (testing) {
		testRun.SendMessage(SaverWindow::kEndRun);
		return false;
	}
	if (!previewEnded) {
		preview->Stop();
		return false;
	}
	panelSaver->StopConfig();
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void SettingsWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kTest:
		// One test at a time, and none once closing has begun, since the close would have to wait
		// for it.
		if (!testing && !closing)
			StartTest();
		break;
	case kTestEnded:
		testing = false;
		if (closing)
			PostMessage(B_QUIT_REQUESTED);
		break;
	// Also arrives when the saver failed to start, so a close never waits for a preview that
	// didn't run.
	case SaverRunner::kEnded:
		preview->Wait();
		previewEnded = true;
		if (closing)
			PostMessage(B_QUIT_REQUESTED);
		break;
	default:
		BWindow::MessageReceived(message);
	}
}

void SettingsWindow::StartTest()
{
	BMessenger self(this);
	MonitorSavers::Options options;
	options.endOn = SaverWindow::EndOn::FullScreen();
	options.scale = ReadSettings().scale;
	// Fresh saver objects read the settings as they are stored now.
	auto* savers = new MonitorSavers([this] { return module.Instantiate(); }, options,
		[self](bool) { self.SendMessage(kTestEnded); });
	// A failed start is only printed; `testing` stays false, so the button can be tried again.
	try {
		savers->Start();
	} catch (const std::runtime_error& error) {
		fprintf(stderr, "bevelk: %s\n", error.what());
		return;
	}
	// A kTestEnded sent already is handled only after this method returns, so it can't be
	// overwritten by the line that sets `testing`.
	testRun = BMessenger(savers);
	testing = true;
}
