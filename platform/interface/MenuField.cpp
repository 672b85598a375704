#include <interface/MenuField.h>

#include <app/Message.h>
#include <interface/ControlLook.h>
#include <interface/Menu.h>
#include <interface/MenuItem.h>

#include <cmath>

namespace {

constexpr float kTextInset = 7;
constexpr float kArrowWidth = 8;
// Between the item's label and the arrow, so that the two read apart.
constexpr float kArrowGap = 6;

}  // namespace

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, nullptr, resizingMode, flags),
	  menuItem(std::make_unique<BMenuItem>(menu))
{
	// The items find their target window through this pointer: BMenuItem::DefaultTarget asks the
	// owner for its Window().
	if (menu != nullptr)
		menu->owner = this;
	divider = ControlLook::LabelDivider(this, Label());
}

BMenuField::~BMenuField() = default;

void BMenuField::DetachedFromWindow()
{
	// The answer of a menu left open could reach no window now.
	if (BMenu* menu = Menu())
		menu->Close();
	menuOpen = false;
	BControl::DetachedFromWindow();
}

void BMenuField::Draw(BRect updateRect)
{
	const bool enabled = IsEnabled();
	const BRect button = MenuFrame();
	DrawLabel();
	ControlLook::DrawButtonFace(this, button, enabled, menuOpen);
	if (IsFocus())
		ControlLook::DrawFocusRing(this, button.InsetByCopy(1, 1), 2);
	// A small arrow pointing down at the right end, and the item's label left of it.
	const float arrowLeft = button.right - kTextInset - kArrowWidth;
	const float arrowTop = std::floor((button.top + button.bottom) / 2) - 1;
	SetHighColor(ControlLook::TextColor(enabled));
	FillTriangle(BPoint(arrowLeft, arrowTop), BPoint(arrowLeft + kArrowWidth, arrowTop),
		BPoint(arrowLeft + kArrowWidth / 2, arrowTop + kArrowWidth / 2));
	ControlLook::DrawLabel(this, menuItem->Label(),
		BRect(button.left + kTextInset, button.top, arrowLeft - kArrowGap, button.bottom), enabled);
}

BRect BMenuField::LabelFrame() const
{
	return ControlLook::FieldLabelFrame(this, divider, MenuFrame());
}

void BMenuField::MouseDown(BPoint where)
{
	if (!IsEnabled() || Menu() == nullptr || !MenuFrame().Contains(where))
		return;
	if (menuOpen) {
		// menuOpen is left set here; it falls when the kMenuClosed message arrives.
		Menu()->Close();
		return;
	}
	OpenMenu();
	// A press that opened the menu may end on one of its items.
	openedByPress = true;
	SetMouseEventMask(B_POINTER_EVENTS);
}

void BMenuField::MouseUp(BPoint where)
{
	// Without this flag, the release of a press that closed the menu would be taken for a choice.
	if (!openedByPress)
		return;
	openedByPress = false;
	// Released on the button itself, it was a click: the menu stays open for the next one.
	if (menuOpen && !MenuFrame().Contains(where))
		Menu()->Release(ConvertToScreen(where));
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && Menu() != nullptr && numBytes == 1
		&& (bytes[0] == B_SPACE || bytes[0] == B_DOWN_ARROW)) {
		OpenMenu();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BMenuField::MessageReceived(BMessage* message)
{
	if (message->what != BMenu::kMenuClosed) {
		BControl::MessageReceived(message);
		return;
	}
	menuOpen = false;
	// -1 stands when the message carries no index, so a menu closed without a choice just redraws
	// the button.
	int32 index = -1;
	message->FindInt32("index", &index);
	if (index >= 0 && Menu() != nullptr)
		Menu()->Choose(index);
	Invalidate();
}

void BMenuField::SetEnabled(bool enabled)
{
	if (!enabled && Menu() != nullptr)
		Menu()->Close();
	BControl::SetEnabled(enabled);
}

void BMenuField::SetDivider(float x)
{
	divider = x;
	Invalidate();
}

BMenu* BMenuField::Menu() const
{
	return menuItem->Submenu();
}

BRect BMenuField::MenuFrame() const
{
	return ControlLook::FieldFrame(this, divider, 8);
}

void BMenuField::OpenMenu()
{
	// Space or Down with the menu already open ends here. Outside a window there are no screen
	// coordinates to open at.
	if (menuOpen || Window() == nullptr)
		return;
	menuOpen = true;
	Menu()->Open(ConvertToScreen(MenuFrame()), BMessenger(this));
	Invalidate();
}
