#pragma once

#include <interface/Window.h>

class BButton;

// A window of the panel that asks and is answered with OK or Cancel (the colour picker, the
// options dialog): modal to the application and without a close box. Enter presses OK; Esc, or
// closing the window through the window manager, presses Cancel.
class PanelDialog : public BWindow {
public:
	PanelDialog(BRect frame, const char* title);

	// Once both are in the window.
	void SetButtons(BButton* ok, BButton* cancel);
	void MessageReceived(BMessage* message) override;

private:
	BButton* cancelButton = nullptr;
};
