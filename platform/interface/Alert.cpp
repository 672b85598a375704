/*
 * Builds a modal alert and hands the index of the pressed button to the thread that asked. The
 * constructor wraps the text, sizes the window around text, icon and buttons, and fills it with an
 * AlertView. Go() then shows the window and sleeps on the shared Answer, while the alert's
 * handlers turn a button message or Esc into Finish(), which stores the index and posts the quit.
 * Both sides hold the Answer by shared_ptr, because the alert may be deleted before Go() returns;
 * a caller must not use the alert after Go().
 */
#include <interface/Alert.h>

#include <app/Application.h>
#include <app/Message.h>
#include <interface/Button.h>
#include <interface/ControlLook.h>
#include <interface/Screen.h>
#include <interface/View.h>
#include <kernel/OS.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

constexpr float kMargin = 12;
constexpr float kIconSize = 32;
constexpr float kTextWidth = 280;
constexpr float kButtonHeight = 24;
constexpr float kButtonGap = 8;
constexpr float kButtonPadding = 24;
constexpr float kUsualButtonWidth = 75;
constexpr uint32 kButtonPressed = 0x5F414C42;  // '_ALB'

// The constructor sizes the window with this and Draw() places the lines with it, so both must use
// the same value. Rounding up keeps each line on whole pixels.
float LineHeight()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return std::ceil(height.ascent + height.descent) + 2;
}

// Greedy word wrap; explicit line breaks stay, and a word wider than a line gets one of its own.
std::vector<std::string> Wrap(const std::string& text, float width)
{
	std::vector<std::string> lines;
	size_t start = 0;
	// The <= lets empty text yield one empty line, and text ending in a line break yield a last
	// empty one: "a\n" gives "a" and "".
	while (start <= text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line;
		size_t at = start;
		while (at < end) {
			const size_t space = std::min(text.find(' ', at), end);
			const std::string word = text.substr(at, space - at);
			const std::string longer = line.empty() ? word : line + " " + word;
			// The width is tested when the line already holds something, so an overlong word is
			// accepted alone and the next word starts a new line.
			if (!line.empty() && be_plain_font->StringWidth(longer.c_str()) > width) {
				lines.push_back(line);
				line = word;
			} else {
				line = longer;
			}
			at = space + 1;
		}
		lines.push_back(line);
		start = end + 1;
	}
	return lines;
}

// Without an icon the text starts at 12; otherwise at 12 + 32 + 12 = 56.
float TextLeft(alert_type type)
{
	return type == B_EMPTY_ALERT ? kMargin : kMargin + kIconSize + kMargin;
}

}  // namespace

// Between the alert and the thread in Go(). The alert waits until that thread runs again
// before it ends, so that at no moment both look idle while the answer is on its way.
struct BAlert::Answer {
	std::mutex mutex;
	std::condition_variable changed;
	int32 index = -1;
	bool waiting = false;
	bool done = false;
	bool resumed = false;

	// The first answer wins; later calls return at once without waiting. If no thread waits in
	// Go(), the call does not block either.
	void Give(int32 answer)
	{
		std::unique_lock lock(mutex);
		if (done)
			return;
		index = answer;
		done = true;
		changed.notify_all();
		// The wait releases the mutex, which Go() needs in order to wake and set `resumed`.
		changed.wait(lock, [this] { return !waiting || resumed; });
	}
};

// The icon and the wrapped text; the buttons are its children.
class BAlert::AlertView : public BView {
public:
	AlertView(BRect frame, alert_type type, std::vector<std::string> lines)
		: BView(frame, "_alert_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		  type(type),
		  lines(std::move(lines))
	{
		SetViewColor(ControlLook::panel);
	}

	void Draw(BRect updateRect) override
	{
		DrawIcon(BRect(kMargin, kMargin, kMargin + kIconSize - 1, kMargin + kIconSize - 1));
		const float lineHeight = LineHeight();
		SetHighColor(ControlLook::text);
		for (size_t i = 0; i < lines.size(); i++) {
			// Edges are inclusive, hence the - 1. In a 348 px wide alert with an icon the line
			// runs from 56 to 335, exactly the 280 px that Wrap() was given. DrawLabel shrinks the
			// font for a word that is still too wide.
			const BRect line(TextLeft(type), kMargin + i * lineHeight, Bounds().right - kMargin,
				kMargin + (i + 1) * lineHeight - 1);
			ControlLook::DrawLabel(this, lines[i].c_str(), line, true);
		}
	}

private:
	void DrawIcon(BRect icon)
	{
		// With an even icon size, this is the right one of the two central pixels. Shapes
		// therefore run from middle - n to middle + n - 1 to stay centred.
		const float middle = icon.left + kIconSize / 2;
		switch (type) {
		case B_EMPTY_ALERT:
			return;
		case B_INFO_ALERT:
			// An "i" in a blue disc.
			SetHighColor(ControlLook::focus);
			FillEllipse(icon);
			SetHighColor(255, 255, 255);
			FillEllipse(BRect(middle - 3, icon.top + 6, middle + 2, icon.top + 11));
			FillRect(BRect(middle - 2, icon.top + 14, middle + 1, icon.top + 25));
			return;
		case B_IDEA_ALERT:
			// A lit bulb on its screw base.
			SetHighColor(250, 200, 40);
			FillEllipse(BRect(icon.left + 6, icon.top, icon.right - 6, icon.top + 21));
			FillRect(BRect(middle - 5, icon.top + 16, middle + 4, icon.top + 23));
			SetHighColor(120, 120, 120);
			FillRect(BRect(middle - 5, icon.top + 24, middle + 4, icon.top + 29));
			SetHighColor(90, 90, 90);
			FillRect(BRect(middle - 3, icon.top + 30, middle + 2, icon.bottom));
			return;
		case B_WARNING_ALERT:
			// A "!" in an amber triangle.
			SetHighColor(240, 170, 20);
			FillTriangle(BPoint(middle, icon.top), icon.LeftBottom(), icon.RightBottom());
			SetHighColor(ControlLook::text);
			FillRect(BRect(middle - 2, icon.top + 10, middle + 1, icon.top + 22));
			FillRect(BRect(middle - 2, icon.top + 25, middle + 1, icon.top + 28));
			return;
		case B_STOP_ALERT: {
			// A red octagon with a white bar across.
			const float cut = 9;
			SetHighColor(200, 30, 30);
			FillRect(BRect(icon.left, icon.top + cut, icon.right, icon.bottom - cut));
			FillRect(BRect(icon.left + cut, icon.top, icon.right - cut, icon.bottom));
			const BPoint corners[4][3] = {{BPoint(icon.left + cut, icon.top),
											  BPoint(icon.left, icon.top + cut),
											  BPoint(icon.left + cut, icon.top + cut)},
				{BPoint(icon.right - cut, icon.top), BPoint(icon.right, icon.top + cut),
					BPoint(icon.right - cut, icon.top + cut)},
				{BPoint(icon.left, icon.bottom - cut), BPoint(icon.left + cut, icon.bottom),
					BPoint(icon.left + cut, icon.bottom - cut)},
				{BPoint(icon.right, icon.bottom - cut), BPoint(icon.right - cut, icon.bottom),
					BPoint(icon.right - cut, icon.bottom - cut)}};
			// Two crossed rectangles leave the four corners open; each triangle fills one, sharing
			// its inner corner with them.
			for (const auto& corner : corners)
				FillTriangle(corner[0], corner[1], corner[2]);
			SetHighColor(255, 255, 255);
			FillRect(BRect(icon.left + 6, icon.top + 13, icon.right - 6, icon.bottom - 13));
			return;
		}
		}
	}

	alert_type type;
	std::vector<std::string> lines;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	: BWindow(BRect(0, 0, 99, 99), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
	  text(text ? text : ""),
	  type(type),
	  answer(std::make_shared<Answer>())
{
	// An alert always has a button to answer it with.
	const char* labels[3] = {button0 ? button0 : "OK", button1, button2};
	buttonCount = button1 == nullptr ? 1 : button2 == nullptr ? 2 : 3;
	float widths[3] = {};
	float widest = 0;
	for (int32 i = 0; i < buttonCount; i++) {
		// The padding leaves 12 px on either side of the label, more than the 7 px inset of
		// BButton::LabelFrame(), so the label need not shrink.
		widths[i] = std::ceil(be_plain_font->StringWidth(labels[i]) + kButtonPadding);
		widest = std::max(widest, widths[i]);
	}
	// Starts one gap below zero because n buttons have n - 1 gaps: three of 75 px give -8 + 3 * 83
	// = 241.
	float buttonsWidth = -kButtonGap;
	for (int32 i = 0; i < buttonCount; i++) {
		// `widest` needs the first loop to have finished. B_WIDTH_FROM_LABEL matches neither case
		// and keeps each button's own width.
		if (width == B_WIDTH_FROM_WIDEST)
			widths[i] = widest;
		else if (width == B_WIDTH_AS_USUAL)
			widths[i] = std::max(widths[i], kUsualButtonWidth);
		buttonsWidth += widths[i] + kButtonGap;
	}

	const std::vector<std::string> lines = Wrap(this->text, kTextWidth);
	const float windowWidth =
		std::max(TextLeft(type) + kTextWidth, kMargin + buttonsWidth) + kMargin;
	const float textBottom = kMargin + lines.size() * LineHeight();
	const float iconBottom = type == B_EMPTY_ALERT ? 0 : kMargin + kIconSize;
	// The taller of text and icon decides, so a single line of text does not pull the buttons up
	// into the icon.
	const float buttonsTop = std::ceil(std::max(textBottom, iconBottom) + kMargin);
	const float windowHeight = buttonsTop + kButtonHeight + kMargin;
	// A BRect's width is one less than its pixel count. The resize must precede the AlertView,
	// which takes its frame from Bounds().
	ResizeTo(windowWidth - 1, windowHeight - 1);
	const BRect screen = BScreen().Frame();
	const float screenWidth = screen.Width() + 1;
	const float screenHeight = screen.Height() + 1;
	// Centred across, with a third of the free height above. The max keeps the top left corner on
	// the screen when the alert is larger than it.
	MoveTo(std::floor(std::max(0.0f, (screenWidth - windowWidth) / 2)),
		std::floor(std::max(0.0f, (screenHeight - windowHeight) / 3)));

	AlertView* view = new AlertView(Bounds(), type, lines);
	float right = windowWidth - kMargin;
	// Placed from the right edge inwards: in a 348 px window with 75 px buttons, the last covers
	// 261 to 335 and the one before it 178 to 252.
	for (int32 i = buttonCount - 1; i >= 0; i--) {
		const std::string name = "_button" + std::to_string(i) + "_";
		BMessage* pressed = new BMessage(kButtonPressed);
		pressed->AddInt32("index", i);
		buttons[i] = new BButton(
			BRect(right - widths[i], buttonsTop, right - 1, buttonsTop + kButtonHeight - 1),
			name.c_str(), labels[i], pressed);
		view->AddChild(buttons[i]);
		right -= widths[i] + kButtonGap;
	}
	AddChild(view);
	buttons[buttonCount - 1]->MakeDefault(true);
}

// After a real answer the call below does nothing, since `done` is set. Otherwise it holds the
// destructor until a waiting Go() has resumed.
BAlert::~BAlert()
{
	// Closed without an answer: the waiting Go() returns -1.
	answer->Give(-1);
}

int32 BAlert::Go()
{
	// A copy of its own keeps the Answer alive here once the alert is gone; no member may be
	// touched after the wait.
	const std::shared_ptr<Answer> waiting = answer;
	BLooper* caller = BLooper::LooperForThread(find_thread(nullptr));
	if (caller != nullptr && caller == be_app) {
		// The alert is discarded unshown. Quit() needs the window locked, and `waiting` is still
		// false, so the destructor does not block.
		Lock();
		Quit();
		return -1;
	}
	{
		// Must be set before Show(): an answer given earlier would find nobody waiting, and the
		// alert could end before this thread runs again.
		std::lock_guard lock(waiting->mutex);
		waiting->waiting = true;
	}
	// Without an owner the alert stays where the constructor put it.
	if (const std::optional<BRect> parent = AttachToOwner())
		CentreOver(*parent);
	Show();
	// A caller asked to quit meanwhile gets no answer: the alert closes, so that the quit can
	// happen (a signal ending the program while an alert is open).
	const BMessenger self(this);
	BLooper::SynchronousWait(
		[&waiting] {
			std::unique_lock lock(waiting->mutex);
			// Testing `done` catches an answer that arrived before this wait began.
			waiting->changed.wait(lock, [&waiting] { return waiting->done; });
		},
		[self] { self.SendMessage(B_QUIT_REQUESTED); });
	std::lock_guard lock(waiting->mutex);
	// Releases Give(), which holds the alert's thread until now.
	waiting->resumed = true;
	waiting->changed.notify_all();
	return waiting->index;
}

void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	const char* bytes = nullptr;
	// Caught before normal dispatch, so Esc works whichever view has the focus. The second byte is
	// checked so that longer key sequences starting with the escape byte pass through.
	if (message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK
		&& bytes[0] == B_ESCAPE && bytes[1] == '\0') {
		Finish(buttonCount == 1 ? 0 : -1);
		return;
	}
	BWindow::DispatchMessage(message, handler);
}

void BAlert::MessageReceived(BMessage* message)
{
	int32 index = -1;
	// The buttons have no target set, so their messages arrive at this window. One without an
	// index goes to the base class.
	if (message->what == kButtonPressed && message->FindInt32("index", &index) == B_OK)
		Finish(index);
	else
		BWindow::MessageReceived(message);
}

BButton* BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < buttonCount ? buttons[index] : nullptr;
}

void BAlert::CentreOver(BRect parent)
{
	// Show keeps it on the screen, even when the parent lies partly off it.
	const BRect frame = Frame();
	// Both widths are one short of the pixel count, so the difference is exact: a parent at 100
	// with Width() 599 puts an alert of Width() 347 at 226.
	MoveTo(std::floor(parent.left + (parent.Width() - frame.Width()) / 2),
		std::floor(parent.top + (parent.Height() - frame.Height()) / 2));
}

void BAlert::Finish(int32 index)
{
	// The answer must be stored before the alert is destroyed, or the destructor's -1 would take
	// its place.
	answer->Give(index);
	PostMessage(B_QUIT_REQUESTED);
}
