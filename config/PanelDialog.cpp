/*
 * Routes the keyboard to a dialog's two buttons: BWindow's default button takes Enter, and the
 * message hook turns Esc into Cancel.
 */
#include "config/PanelDialog.h"

#include <app/Message.h>
#include <interface/Button.h>

#include <cstring>

PanelDialog::PanelDialog(BRect frame, const char* title)
	: BWindow(frame, title, B_DOCUMENT_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE)
{
}

void PanelDialog::SetButtons(BButton* ok, BButton* cancel)
{
	SetDefaultButton(ok);
	cancelButton = cancel;
}

void PanelDialog::MessageReceived(BMessage* message)
{
	const char* bytes = "";
	if (message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK
		&& std::strcmp(bytes, "\x1b") == 0 && cancelButton != nullptr) {
		// Esc takes the same path as a click; until SetButtons has run, it goes on to BWindow
		// instead.
		cancelButton->Invoke();
		return;
	}
	BWindow::MessageReceived(message);
}
