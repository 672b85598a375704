#pragma once

#include <interface/Window.h>

#include <memory>
#include <string>

class BButton;

enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

enum alert_type { B_EMPTY_ALERT, B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT };

// A small window, modal to the application, with an icon for its type, the text wrapped to
// its width, and one to three buttons right-aligned along the bottom, the last one the
// default. Go() shows it over the window it belongs to, waits for the answer, returns the index
// of the button pressed and deletes the alert. Keys: Enter presses the default (last) button, or
// the button that has the focus (Tab moves it); Space presses the focused button; Esc presses
// the only button of an alert that has one, and closes one with several without an answer (no
// button can be taken to mean "never mind"), as closing it through the window manager does.
//
// For tests: an open alert is a window of be_app (be_app->WindowAt) whose buttons are the
// views "_button0_", "_button1_" and "_button2_"; clicking a button's frame, or the keys
// above, answers it.
class BAlert : public BWindow {
public:
	// A nullptr first button reads "OK"; after a nullptr second one, the third is left out.
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
		const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
		alert_type type = B_INFO_ALERT);
	~BAlert() override;

	// Blocks only the calling thread; a window that calls it keeps what it last presented, lets
	// other threads lock it meanwhile (a preview drawing in it), and counts as quiet for tests that
	// wait for quiet. The alert belongs to the calling thread's window (see
	// BWindow::AttachToOwner) and opens centred over it. Returns -1 when the alert is closed
	// without an answer, or when called on the application's own thread, which must keep pumping
	// events and cannot wait.
	int32 Go();

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;

	BButton* ButtonAt(int32 index) const;
	int32 CountButtons() const { return buttonCount; }
	alert_type Type() const { return type; }
	const char* Text() const { return text.c_str(); }

private:
	struct Answer;
	class AlertView;
	void Finish(int32 index);
	void CentreOver(BRect parent);

	std::string text;
	alert_type type;
	BButton* buttons[3] = {};
	int32 buttonCount = 0;
	std::shared_ptr<Answer> answer;
};
