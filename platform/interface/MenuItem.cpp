/*
 * Keeps one menu entry's state and reports changes of label or mark to the menu holding it. Two
 * links tie the tree together: menu points up to the containing menu, and a submenu's superitem
 * points back to the item that owns it. DefaultTarget climbs them to find a window.
 */
#include <interface/MenuItem.h>

#include <app/Message.h>
#include <interface/Menu.h>
#include <interface/View.h>
#include <interface/Window.h>

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message), label(label ? label : ""), shortcut(shortcut), modifiers(modifiers)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: BInvoker(message), shortcut(0), modifiers(0), submenu(submenu)
{
	if (submenu == nullptr)
		return;
	label = submenu->Name();
	submenu->superitem = this;
	submenu->Changed();
}

BMenuItem::~BMenuItem() = default;

void BMenuItem::SetLabel(const char* newLabel)
{
	label = newLabel ? newLabel : "";
	if (menu != nullptr)
		menu->Changed();
}

void BMenuItem::SetMarked(bool newMarked)
{
	marked = newMarked;
	if (menu == nullptr)
		return;
	if (marked)
		menu->ItemMarked(this);
	menu->Changed();
}

void BMenuItem::SetEnabled(bool newEnabled)
{
	enabled = newEnabled;
}

char BMenuItem::Shortcut(uint32* modifiersOut) const
{
	if (modifiersOut != nullptr)
		*modifiersOut = modifiers;
	return shortcut;
}

BRect BMenuItem::Frame() const
{
	return menu != nullptr ? menu->ItemFrame(menu->IndexOf(this)) : BRect();
}

BLooper* BMenuItem::DefaultTarget() const
{
	// An item two submenus deep climbs two superitems before it meets a menu with an owner. A
	// chain that ends without one gives nullptr.
	for (const BMenu* m = menu; m != nullptr; m = m->superitem ? m->superitem->menu : nullptr) {
		if (m->owner != nullptr)
			return m->owner->Window();
	}
	return nullptr;
}

void BMenuItem::AddInvokeFields(BMessage* copy) const
{
	copy->AddPointer("source", this);
	// An item in no menu sends -1.
	copy->AddInt32("index", menu != nullptr ? menu->IndexOf(this) : -1);
}
