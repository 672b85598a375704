#pragma once

#include "SaverRunner.h"

#include <app/Messenger.h>
#include <interface/Window.h>

#include <memory>

class BScreenSaver;
class ModuleLoader;

// The preferences window: the module's panel at a fixed place, a live preview beside it, and a
// Test button that runs the saver full screen on every monitor with the stored settings. Closing it quits the
// application once the preview and any test run have ended.
class SettingsWindow : public BWindow {
public:
	static constexpr uint32 kTest = four_cc("svTs");
	static constexpr uint32 kTestEnded = four_cc("svTe");
	// Where the window opens, on the screen.
	static constexpr BPoint kLeftTop = BPoint(100, 100);

	// `panel` builds the panel, `preview` runs in the preview; `module` makes the savers of test
	// runs and must outlive the window.
	SettingsWindow(ModuleLoader& module, std::unique_ptr<BScreenSaver> panel,
		std::unique_ptr<BScreenSaver> preview);

	void Show() override;
	bool QuitRequested() override;
	void MessageReceived(BMessage* message) override;

private:
	void StartTest();

	ModuleLoader& module;
	std::unique_ptr<BScreenSaver> panelSaver;
	std::unique_ptr<SaverRunner> preview;
	BMessenger testRun;  // its savers, one per monitor
	bool previewEnded = false;
	bool testing = false;
	bool closing = false;
};
